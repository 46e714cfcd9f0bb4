/*
 * Keeps a list of hooked controls keyed "objectName.event". DisableEvents mutes their signals
 * while values are loaded, and EnableEvents restores each control's earlier blocked state. Failed
 * checks end in Reject, which shows a message and focuses the control.
 */
#include "ui/framework/DataConvertView.h"

#include "ui/framework/UiMessages.h"

namespace tabulex::ui {

TDataConvertView::~TDataConvertView() = default;

void TDataConvertView::RegisterEvent(QObject* control, const QString& eventName) {
    // Example: control "edtFile" with event "textChanged" gives the key "edtFile.textChanged";
    // registering it twice adds a second entry.
    FEvents.push_back({control->objectName() + "." + eventName, control});
}

QStringList TDataConvertView::RegisteredEvents() const {
    QStringList keys;
    for (const TEntry& entry : FEvents)
        keys << entry.Key;
    return keys;
}

void TDataConvertView::DisableEvents() {
    // A second call would record the already-muted state as the original, so repeated calls are
    // ignored until EnableEvents.
    if (FEventsDisabled)
        return;
    FSavedBlocked.clear();
    for (const TEntry& entry : FEvents) {
        QObject* control = entry.Control;
        // One control may carry several events; its first entry holds the state before.
        if (control && !FSavedBlocked.count(control))
            FSavedBlocked[control] = control->blockSignals(true);
    }
    FEventsDisabled = true;
}

void TDataConvertView::EnableEvents() {
    if (!FEventsDisabled)
        return;
    // A QPointer entry turns null when its control is destroyed; such entries are skipped.
    for (const TEntry& entry : FEvents)
        if (QObject* control = entry.Control; control && FSavedBlocked.count(control))
            control->blockSignals(FSavedBlocked[control]);
    FSavedBlocked.clear();
    FEventsDisabled = false;
}

void TDataConvertView::DoChange(QObject* sender) {
    if (OnChange)
        OnChange(sender);
}

bool TDataConvertView::Reject(QWidget* control, const QString& message) {
    // Without a control, the message has no parent window and nothing is focused.
    TUiMessages::Show(control ? control->window() : nullptr, message);
    if (control)
        control->setFocus(Qt::OtherFocusReason);
    return false;
}

} // namespace tabulex::ui
