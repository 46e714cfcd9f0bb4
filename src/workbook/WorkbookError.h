#pragma once

#include <stdexcept>
#include <string>

namespace tabulex {

//! Base of every error of the workbook layer; the message is ready to show to the user.
class EWorkbookError : public std::runtime_error {
public:
    explicit EWorkbookError(const std::string& message) : std::runtime_error(message) {}
};

//! The file is no workbook this layer reads: another format, or an Excel version it does not.
class EWorkbookNotExcel : public EWorkbookError {
public:
    using EWorkbookError::EWorkbookError;
};

//! The file is a workbook, but its content cannot be read as one.
class EWorkbookDamaged : public EWorkbookError {
public:
    using EWorkbookError::EWorkbookError;
};

//! The workbook is encrypted with a password.
class EWorkbookEncrypted : public EWorkbookError {
public:
    using EWorkbookError::EWorkbookError;
};

//! A file (the workbook or its scratch file) cannot be opened, read, created or written.
class EWorkbookFileError : public EWorkbookError {
public:
    using EWorkbookError::EWorkbookError;
};

//! The content goes beyond what the workbook's format can hold.
class EWorkbookTooLarge : public EWorkbookError {
public:
    using EWorkbookError::EWorkbookError;
};

} // namespace tabulex
