#pragma once

#include <stdexcept>
#include <string>

namespace tabulex {

//! Base of every error of the source layer; the message is ready to show to the user.
class ESourceError : public std::runtime_error {
public:
    explicit ESourceError(const std::string& message) : std::runtime_error(message) {}
};

//! The logon to the source database failed; the message names the database and the cause.
class ESourceLogonFailed : public ESourceError {
public:
    using ESourceError::ESourceError;
};

//! A table or column the options name is not in the database.
class ESourceNotFound : public ESourceError {
public:
    using ESourceError::ESourceError;
};

//! A source's query text is not the one SELECT statement a source may run.
class ESourceNotASelect : public ESourceError {
public:
    using ESourceError::ESourceError;
};

} // namespace tabulex
