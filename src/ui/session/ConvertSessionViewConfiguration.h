#pragma once

#include "ui/framework/DataConvertController.h"
#include "ui/session/ConvertUIPackage.h"

#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tabulex {
class TConvertSession;
}

namespace tabulex::ui {

class TDbWorker;
class TFileColumnMapController;

//! Loads, saves and validates a list of controllers at once (it does not own them).
class TConvertSessionFormMapper {
public:
    void Add(TDataConvertController* controller) { FControllers.push_back(controller); }
    void LoadAll();
    void SaveAll();
    //! False at the first controller that does not validate (it has shown its message).
    bool ValidateAll();

private:
    std::vector<TDataConvertController*> FControllers;
};

//! The eight top-level controllers of a wizard over one session: it attaches each to its
//! part of the session, binds it to its package and passes changes between them.
class TConvertSessionViewConfiguration {
public:
    enum { SourceSet, DestSet, ItemMap, FieldMap, Preview, RowsSelect, Execute, Misc, Count };

    //! Builds the controllers; the packages must be bound to their pages already.
    TConvertSessionViewConfiguration(TConvertSession& session, TConvertUIPackage& package);
    ~TConvertSessionViewConfiguration();
    TConvertSessionViewConfiguration(const TConvertSessionViewConfiguration&) = delete;
    TConvertSessionViewConfiguration& operator=(const TConvertSessionViewConfiguration&) = delete;

    TDataConvertController& Controller(int index) const {
        return *FControllers.at(static_cast<std::size_t>(index));
    }
    TFileColumnMapController& ColumnMap() const;
    TConvertSessionFormMapper& FormMapper() { return FMapper; }
    //! The thread the pages' database work runs on.
    TDbWorker& Worker() { return *FWorker; }
    TConvertSession& Session() { return FSession; }

    //! The source set changed: the destination and the columns map follow it.
    void SourceSetChanged();
    void DestSetChanged() {}
    void FieldMapChanged() {}

    void SaveAll() { FMapper.SaveAll(); }
    //! Validates every controller, saves them into the session and writes the session file.
    //! False (and nothing written) when a page does not validate.
    bool SaveSessionFile(const std::string& fileName);
    //! Reads a session file into the session on the worker, then shows it on the pages and
    //! calls loaded with the reading error, or "".
    void LoadSessionFile(const std::string& fileName,
                         std::function<void(const std::string& error)> loaded);

private:
    TConvertSession& FSession;
    TConvertUIPackage& FPackage;
    std::shared_ptr<TDbWorker> FWorker;
    //! Ties the done steps of the configuration's own work to its life.
    std::unique_ptr<QObject> FGuard;
    std::vector<std::unique_ptr<TDataConvertController>> FControllers;
    TConvertSessionFormMapper FMapper;
};

} // namespace tabulex::ui
