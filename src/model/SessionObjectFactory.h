#pragma once

#include "platform/Object.h"

#include <memory>
#include <string>

namespace tabulex {

class TConvertTypeOptions;
class TDataConvertModel;
class TDestSetContainOptions;
class TDestSetOptions;
class TFileExportOptions;
class TItemMapDestColumnOptions;
class TItemMapOptions;
class TItemMapSourceColumnOptions;
class TSourceOptions;
class TSourceSetChoiceOptions;
class TSourceSetOptions;

//! The dialog filter, default extension, section and recent list of one session type.
struct TSessionFileSetting {
    std::string RecentListName;
    std::string Filter;
    std::string DefaultExt;
    std::string Section;
};

//! Turns type names into the option objects of a session. The application publishes one
//! instance; option objects that build their parts by type name ask it.
class TSessionObjectFactory : public TObject {
public:
    static TSessionObjectFactory& Current();
    static void SetCurrent(TSessionObjectFactory* factory);

    virtual std::string TypeOfExtension(const std::string& extension) const = 0;
    virtual TSessionFileSetting FileSettingOf(const std::string& convertType) const = 0;

    virtual std::unique_ptr<TSourceSetOptions> NewSourceSetOptions(const TConvertTypeOptions&) = 0;
    virtual std::unique_ptr<TDestSetOptions> NewDestSetOptions(const TConvertTypeOptions&) = 0;
    virtual std::unique_ptr<TItemMapOptions> NewItemMapOptions(const TConvertTypeOptions&) = 0;

    virtual std::unique_ptr<TSourceOptions> NewSourceOptions(const std::string& sourceType) = 0;
    virtual std::unique_ptr<TSourceSetChoiceOptions>
    NewSourceSetChoiceOptions(const std::string& sourceType) = 0;
    virtual std::unique_ptr<TFileExportOptions>
    NewFileExportOptions(const std::string& destType) = 0;
    virtual std::unique_ptr<TDestSetContainOptions>
    NewDestSetContainOptions(const std::string& destType) = 0;
    virtual std::unique_ptr<TItemMapSourceColumnOptions>
    NewItemMapSourceColumnOptions(const std::string& sourceType) = 0;
    virtual std::unique_ptr<TItemMapDestColumnOptions>
    NewItemMapDestColumnOptions(const std::string& destType) = 0;
};

} // namespace tabulex
