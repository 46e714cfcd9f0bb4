#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <string>

namespace tabulex::ui {

//! Wraps the controls of one package: it hooks their change signals, can mute them while
//! values are loaded, and validates what the user typed.
class TDataConvertView : public QObject {
    Q_OBJECT
public:
    using TChange = std::function<void(QObject* sender)>;

    ~TDataConvertView() override;

    //! Records a hooked event under "control name.event name"; the control's signals are
    //! what DisableEvents mutes.
    void RegisterEvent(QObject* control, const QString& eventName);
    //! Mutes every registered control, remembering whether each was muted before.
    void DisableEvents();
    //! Gives every registered control back exactly the state it had before DisableEvents.
    void EnableEvents();
    bool EventsDisabled() const { return FEventsDisabled; }
    //! The registered keys, in the order registered.
    QStringList RegisteredEvents() const;

    //! Raises OnChange when it is set.
    void DoChange(QObject* sender);
    //! True when the controls hold acceptable values; otherwise shows one message, focuses
    //! the offending control and gives false.
    virtual bool Validate() { return true; }

    //! Shows the message, focuses the control and gives false: the end of a failed check.
    bool Reject(QWidget* control, const QString& message);

    TChange OnChange;

private:
    struct TEntry {
        QString Key;
        QPointer<QObject> Control;
    };
    std::vector<TEntry> FEvents;
    std::map<QObject*, bool> FSavedBlocked;
    bool FEventsDisabled = false;
};

} // namespace tabulex::ui
