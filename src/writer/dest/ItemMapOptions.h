#pragma once

#include "model/DataConvertModel.h"
#include "writer/dest/ItemMapDestColumnOptions.h"

#include <memory>

namespace tabulex {

class TDestSetOptions;
class TSourceSetOptions;
class TConvertTypeOptions;
class TItemMapSourceColumnOptions;

//! Pairs the source items of a session with their destinations, one item at a time.
class TItemMapOptions : public TDataConvertModel {
public:
    std::string_view ClassName() const override { return "TItemMapOptions"; }
    void Save(TIniFile&, const std::string&) const override {}
    void Load(const TIniFile&, const std::string&) override {}
    bool Equals(const TDataConvertModel&) const override { return true; }

    virtual void SetSourceSet(TSourceSetOptions* sourceSet) { FSourceSet = sourceSet; }
    virtual void SetDestSet(TDestSetOptions* destSet) { FDestSet = destSet; }
    virtual int ItemCount() const;
    //! Makes item index (from 0) current on both sides.
    virtual void ConfigOne(int index) {}
    virtual void AfterConvertOne(int index) {}

protected:
    TSourceSetOptions* FSourceSet = nullptr;
    TDestSetOptions* FDestSet = nullptr;
};

//! One source into one destination, as loaded.
class T1To1ItemMapOptions : public TItemMapOptions {
public:
    std::string_view ClassName() const override { return "T1To1ItemMapOptions"; }
};

//! Several sources into one shared writer.
class TNTo1ItemMapOptions : public TItemMapOptions {
public:
    std::string_view ClassName() const override { return "TNTo1ItemMapOptions"; }
    void ConfigOne(int index) override;
};

//! Several sources, each into a file of its own.
class TNToNItemMapOptions : public TItemMapOptions {
public:
    explicit TNToNItemMapOptions(const TConvertTypeOptions& typeOptions);
    ~TNToNItemMapOptions() override;

    std::string_view ClassName() const override { return "TNToNItemMapOptions"; }
    void Load(const TIniFile& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    void SetSourceSet(TSourceSetOptions* sourceSet) override;
    int ItemCount() const override;
    void ConfigOne(int index) override;

    TItemMapItems& Items() { return FItems; }

private:
    //! The position in Items of the (index+1)-th selected item.
    std::size_t OriginIndex(int index) const;

    TItemMapItems FItems;
    std::unique_ptr<TItemMapSourceColumnOptions> FSourceColumn;
    std::unique_ptr<TItemMapDestColumnOptions> FDestColumn;
};

} // namespace tabulex
