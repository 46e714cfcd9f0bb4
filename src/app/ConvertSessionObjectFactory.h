#pragma once

#include "model/SessionObjectFactory.h"

#include <map>
#include <memory>
#include <string>

namespace tabulex {

class TConvertSession;
class TIniFile;
class TConvertSessionExecutor;
class TLogConvertOutputer;

//! The session factory: tables from type names to the classes of a session's parts. The
//! tables are filled by the registering operations of a derived factory.
class TConvertSessionObjectFactory : public TSessionObjectFactory {
public:
    using TClassTable = std::map<std::string, std::map<std::string, std::string>>;

    std::string_view ClassName() const override { return "TConvertSessionObjectFactory"; }

    //! Empties the tables and runs the four registering operations.
    void Initialize();

    std::string TypeOfExtension(const std::string& extension) const override;
    TSessionFileSetting FileSettingOf(const std::string& convertType) const override;
    //! The extension (with its point, case-sensitive) names a session type.
    bool IsSessionFile(const std::string& fileName) const;
    //! Rebuilds a session from a file alone.
    std::unique_ptr<TConvertSession> SessionFromFile(const std::string& fileName);
    //! Rebuilds a session from a session file's text; extension (".uld"...) stands for the
    //! file's name.
    std::unique_ptr<TConvertSession> SessionFromIni(const TIniFile& file,
                                                    const std::string& extension);
    std::unique_ptr<TConvertSession> NewSession(std::unique_ptr<TConvertTypeOptions> options);
    std::unique_ptr<TConvertSessionExecutor> NewExecutor();
    std::unique_ptr<TLogConvertOutputer> NewLogOutputer(const std::string& sessionFile,
                                                        const std::string& logFile);

    std::unique_ptr<TSourceSetOptions> NewSourceSetOptions(const TConvertTypeOptions&) override;
    std::unique_ptr<TDestSetOptions> NewDestSetOptions(const TConvertTypeOptions&) override;
    std::unique_ptr<TItemMapOptions> NewItemMapOptions(const TConvertTypeOptions&) override;
    std::unique_ptr<TSourceOptions> NewSourceOptions(const std::string& sourceType) override;
    std::unique_ptr<TSourceSetChoiceOptions>
    NewSourceSetChoiceOptions(const std::string& sourceType) override;
    std::unique_ptr<TFileExportOptions> NewFileExportOptions(const std::string& destType) override;
    std::unique_ptr<TDestSetContainOptions>
    NewDestSetContainOptions(const std::string& destType) override;
    std::unique_ptr<TItemMapSourceColumnOptions>
    NewItemMapSourceColumnOptions(const std::string& sourceType) override;
    std::unique_ptr<TItemMapDestColumnOptions>
    NewItemMapDestColumnOptions(const std::string& destType) override;

    //! The short class name of a source part, e.g. ("Table", "SourceOptions").
    std::string GetSourceTypeClass(const std::string& sourceType, const std::string& kind) const;
    std::string GetDestTypeClass(const std::string& destType, const std::string& kind) const;

    std::map<std::string, std::string> ExtToType;
    std::map<std::string, TSessionFileSetting> FileSettings;
    TClassTable SourceClasses;
    TClassTable DestClasses;

protected:
    virtual void RegisterSessionTypes() {}
    virtual void RegisterFileSettings() {}
    virtual void RegisterDialogClasses() {}
    virtual void RegisterClasses() {}

    //! "TConvertSessionObjectFactory." + operation + " Error ConvertTypeOptions: " + ...
    [[noreturn]] static void RaiseSetTypeError(const std::string& operation,
                                               const TConvertTypeOptions& options);

public:
    //! The convert type of a session file's text: its own keys, else the type of its
    //! extension; a destination of "SelectFile" takes the format the file names.
    std::unique_ptr<TConvertTypeOptions> UnloadedType(const TIniFile& file,
                                                      const std::string& extension);

private:
    //! The session of the type a session file's text names, before its keys are read.
    std::unique_ptr<TConvertSession> UnloadedSession(const TIniFile& file,
                                                     const std::string& extension);
};

} // namespace tabulex
