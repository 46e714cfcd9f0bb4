#pragma once

#include "platform/ClassName.h"
#include "platform/Object.h"
#include "source/DBDictionary.h"

#include <memory>
#include <string>
#include <vector>

namespace tabulex {

class TDBHelper;
class TSqlExecutor;

//! Turns a new table's description (TTableInfo, as the Create Table dialog fills it) into the
//! statements of the logged-on database type and runs them. Knows what that type offers: its
//! data types, the types a primary key may not hold, the longest names, and the characters a
//! name may not carry.
class TTableCreator : public TNamed<TTableCreator, TObject> {
public:
    TTableCreator();
    ~TTableCreator() override;

    std::vector<std::string> DataTypes;
    std::string DefaultDataType;
    std::vector<std::string> NotInPrimaryKey;
    std::size_t MaxTableNameLength = 128;
    std::size_t MaxNameLength = 128; //!< columns and indexes
    bool ShowsDefault = true;
    bool ShowsAutoIncrement = true;
    bool AllowsIndexes = true;
    //! Removed from names: the double quote, "[" and "]".
    std::vector<std::string> QuoteChars;
    //! Removed from names: "(", ")", "'", "#", "$".
    std::vector<std::string> RemovedChars;
    //! Replaced by "_": blank, TAB, "|", "/", ".", ",", ";", ":", "-", "+", "<br/>", "<br>".
    std::vector<std::string> Separators;
    //! Replaced by "_": the full-width parentheses.
    std::vector<std::string> FullWidthChars;

    //! The type as the statement spells it.
    virtual std::string SqlType(const std::string& typeText) const { return typeText; }
    virtual std::string DefaultClause(const std::string& value) const;
    virtual std::string AutoIncrementClause() const { return {}; }
    virtual std::string TableOptions() const { return {}; }
    //! The dialect's last word on a cleaned name.
    virtual std::string AdjustName(const std::string& name) const { return name; }

    //! Empty when the name may be used; else the message: "<what> length can not > <max>."
    //! or "<what> can not contain char " + the offending characters as the dialog lists them.
    std::string NameProblem(const std::string& name, const std::string& what,
                            std::size_t maximum) const;
    //! A name read from a structure made fit for a new table: trimmed, quotes and removed
    //! characters dropped, separators made "_", cut to the maximum, adjusted.
    std::string CleanName(const std::string& name, bool column) const;

    //! Builds CreateStatement and IndexStatements from info.
    void Build(const TTableInfo& info);
    const std::string& CreateStatement() const { return FCreate; }
    const std::vector<std::string>& IndexStatements() const { return FIndexes; }
    //! The statements as the dialog shows them: the create statement, a line break, the
    //! index statements one per line.
    std::string SqlText() const;
    //! Builds and runs the statements: the create statement, then, only when it succeeded,
    //! each index statement in order. Returns whether the table was created; the first
    //! failure raises its message.
    bool Create(const TTableInfo& info, TSqlExecutor& executor);

protected:
    std::unique_ptr<TDBHelper> FHelper;

private:
    std::string FCreate;
    std::vector<std::string> FIndexes;
};

//! What Access offers a new table.
class TAccessTableCreator : public TNamed<TAccessTableCreator, TTableCreator> {
public:
    TAccessTableCreator();
    std::string SqlType(const std::string& typeText) const override;
    std::string DefaultClause(const std::string&) const override { return {}; }
};

//! The table creator of a database type; an unknown type throws.
std::unique_ptr<TTableCreator> NewTableCreator(const std::string& dbType);

} // namespace tabulex
