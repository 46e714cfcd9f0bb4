#pragma once

#include "model/DataConvertModel.h"
#include "platform/ClassName.h"

#include <memory>
#include <string>
#include <vector>

namespace tabulex {

class TSourceOptions;
class TSourceSetChoiceOptions;

//! The source side of a session: one source options object, switched from item to item.
class TSourceSetOptions : public TNamed<TSourceSetOptions, TDataConvertModel> {
public:
    virtual int ItemCount() const = 0;
    //! Makes chosen item index (from 0) the current one.
    virtual void ConfigItem(int index) = 0;
    //! Makes the item of that source name the current one.
    virtual void ConfigItemByName(const std::string& sourceName) = 0;
    //! The short item name destinations are named after, for a source name.
    virtual std::string ItemNameOf(const std::string& sourceName) const = 0;
    virtual TSourceOptions& SourceOptions() = 0;
    virtual std::string Description() const = 0;
};

//! A session with one source item: one table or one query.
class T1ItemSourceSetOptions : public TNamed<T1ItemSourceSetOptions, TSourceSetOptions> {
public:
    explicit T1ItemSourceSetOptions(const std::string& sourceType);
    ~T1ItemSourceSetOptions() override;

    void Save(TIniFile& file, const std::string& section) const override;
    void Load(const TIniFile& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    void AfterLoad() override;
    int ItemCount() const override { return 1; }
    void ConfigItem(int) override {}
    void ConfigItemByName(const std::string&) override {}
    std::string ItemNameOf(const std::string& sourceName) const override;
    TSourceOptions& SourceOptions() override { return *FSource; }
    std::string Description() const override;

private:
    std::unique_ptr<TSourceOptions> FSource;
};

//! A session over several items of one schema, read one after the other by the same
//! source options.
class TNItemSourceSetOptions : public TNamed<TNItemSourceSetOptions, TSourceSetOptions> {
public:
    //! setType is "SetTypeNTo1" or "SetTypeNToN".
    TNItemSourceSetOptions(const std::string& sourceType, const std::string& setType);
    ~TNItemSourceSetOptions() override;

    void Save(TIniFile& file, const std::string& section) const override;
    void Load(const TIniFile& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    int ItemCount() const override;
    void ConfigItem(int index) override;
    void ConfigItemByName(const std::string& sourceName) override;
    std::string ItemNameOf(const std::string& sourceName) const override { return sourceName; }
    TSourceOptions& SourceOptions() override { return *FSource; }
    std::string Description() const override;

    TSourceSetChoiceOptions& Choice() { return *FChoice; }
    const std::string& SetType() const { return FSetType; }

private:
    void NameTheSet();

    std::string FSetType;
    std::unique_ptr<TSourceSetChoiceOptions> FChoice;
    std::unique_ptr<TSourceOptions> FSource;
    //! The column choice as loaded: each item starts from it, whatever an earlier item did
    //! to the source options' own copy.
    std::vector<std::string> FLoadedIndexes;
    std::vector<std::string> FLoadedNames;
};

//! The name of a set of items that fill one destination together: what their names share
//! at the start (ignoring letter case, with the letters of the first), without the digits,
//! blanks and marks a cut leaves at its end, so Sales2023 and Sales2024 give "Sales". Items
//! that share nothing give "Tables"; one item gives its own name.
std::string SimilarItemsName(const std::vector<std::string>& items);

} // namespace tabulex
