/*
 * Routes messages, text questions and Yes/No questions through replaceable process-wide handlers.
 * When a handler is empty, it falls back to a modal Qt dialog titled with the application's
 * display name.
 */
#include "ui/framework/UiMessages.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace tabulex::ui {

namespace {
// These start empty, so the dialogs are used until a Set call installs a handler.
TUiMessages::TShow gShow;
TUiMessages::TAsk gAsk;
TUiMessages::TConfirm gConfirm;
} // namespace

void TUiMessages::Show(QWidget* parent, const QString& text) {
    if (gShow)
        return gShow(parent, text);
    QMessageBox::information(parent, QApplication::applicationDisplayName(), text);
}

std::optional<QString> TUiMessages::Ask(QWidget* parent, const QString& caption,
                                        const QString& prompt) {
    if (gAsk)
        return gAsk(parent, caption, prompt);
    bool ok = false;
    QString text = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, {}, &ok);
    // Cancel gives nothing, while OK with an empty box gives an empty string.
    if (!ok)
        return std::nullopt;
    return text;
}

bool TUiMessages::Confirm(QWidget* parent, const QString& text) {
    if (gConfirm)
        return gConfirm(parent, text);
    // Any answer other than Yes gives false.
    return QMessageBox::question(parent, QApplication::applicationDisplayName(), text,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void TUiMessages::SetShow(TShow show) {
    gShow = std::move(show);
}

void TUiMessages::SetAsk(TAsk ask) {
    gAsk = std::move(ask);
}

void TUiMessages::SetConfirm(TConfirm confirm) {
    gConfirm = std::move(confirm);
}

} // namespace tabulex::ui
