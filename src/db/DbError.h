#pragma once

#include <stdexcept>
#include <string>

namespace tabulex {

//! Base of every error of the database layer; the message is ready to show to the user.
class EDbError : public std::runtime_error {
public:
    explicit EDbError(const std::string& message) : std::runtime_error(message) {}
};

//! The database file does not exist.
class EDbFileNotFound : public EDbError {
public:
    using EDbError::EDbError;
};

//! The path is not an Access database file (a directory, an empty file, another format).
class EDbNotAccessFile : public EDbError {
public:
    using EDbError::EDbError;
};

//! The file is an Access database but its pages cannot be read as such.
class EDbDamaged : public EDbError {
public:
    using EDbError::EDbError;
};

//! The file is encrypted in a way this layer cannot decrypt yet.
class EDbEncrypted : public EDbError {
public:
    using EDbError::EDbError;
};

//! The database password is missing or does not match.
class EDbWrongPassword : public EDbError {
public:
    using EDbError::EDbError;
};

//! A statement would change the database, which is opened read-only.
class EDbReadOnly : public EDbError {
public:
    using EDbError::EDbError;
};

//! A statement was stopped from another thread (TDbConnection::Interrupt); the connection
//! stays usable.
class EDbInterrupted : public EDbError {
public:
    using EDbError::EDbError;
};

//! An SQL statement failed; carries the statement as given by the caller.
class EDbSqlError : public EDbError {
public:
    EDbSqlError(const std::string& message, std::string statement)
        : EDbError(message), FStatement(std::move(statement)) {}
    const std::string& Statement() const { return FStatement; }

private:
    std::string FStatement;
};

} // namespace tabulex
