#pragma once

#include "model/DataConvertModel.h"

#include <memory>
#include <string>

namespace tabulex {

class TDestSetContainOptions;
class TFileDestOptions;

//! The destination side of a session: the file options of the current item.
class TDestSetOptions : public TDataConvertModel {
public:
    explicit TDestSetOptions(const std::string& destType);
    ~TDestSetOptions() override;

    std::string_view ClassName() const override { return "TDestSetOptions"; }
    //! Points the destination at item sourceName, written as destName.
    virtual void ConfigItem(const std::string& sourceName, const std::string& destName) = 0;
    virtual std::string Description() const = 0;
    TFileDestOptions& DestOptions() { return *FDestOptions; }
    const TFileDestOptions& DestOptions() const { return *FDestOptions; }

protected:
    std::unique_ptr<TFileDestOptions> FDestOptions;
};

//! One file for the whole session (1-to-1 and N-to-1).
class T1ItemDestSetOptions : public TDestSetOptions {
public:
    using TDestSetOptions::TDestSetOptions;
    std::string_view ClassName() const override { return "T1ItemDestSetOptions"; }
    void Save(TIniFile& file, const std::string& section) const override;
    void Load(const TIniFile& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    void AfterLoad() override;
    void ConfigItem(const std::string&, const std::string&) override {}
    std::string Description() const override;
};

//! One file per item inside a folder (N-to-N).
class TNItemDestSetOptions : public TDestSetOptions {
public:
    explicit TNItemDestSetOptions(const std::string& destType);
    ~TNItemDestSetOptions() override;

    std::string_view ClassName() const override { return "TNItemDestSetOptions"; }
    void Save(TIniFile& file, const std::string& section) const override;
    void Load(const TIniFile& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    void AfterLoad() override;
    void ConfigItem(const std::string& sourceName, const std::string& destName) override;
    std::string Description() const override;
    TDestSetContainOptions& Container() { return *FContainer; }

private:
    std::unique_ptr<TDestSetContainOptions> FContainer;
};

} // namespace tabulex
