#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace tabulex::ui {

//! Where the pages' messages and questions go: message boxes and input dialogs by default;
//! tests replace them to read the texts and to answer without a modal loop.
class TUiMessages {
public:
    using TShow = std::function<void(QWidget* parent, const QString& text)>;
    //! Answers a question (caption, prompt); nothing when the user cancelled.
    using TAsk = std::function<std::optional<QString>(QWidget* parent, const QString& caption,
                                                      const QString& prompt)>;
    //! Answers a Yes/No question; true for Yes.
    using TConfirm = std::function<bool(QWidget* parent, const QString& text)>;

    //! Shows a plain message box with the text.
    static void Show(QWidget* parent, const QString& text);
    static std::optional<QString> Ask(QWidget* parent, const QString& caption,
                                      const QString& prompt);
    static bool Confirm(QWidget* parent, const QString& text);

    //! Replaces the handlers; an empty function restores the dialog.
    static void SetShow(TShow show);
    static void SetAsk(TAsk ask);
    static void SetConfirm(TConfirm confirm);
};

} // namespace tabulex::ui
