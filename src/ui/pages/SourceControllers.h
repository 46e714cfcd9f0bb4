#pragma once

#include "platform/ClassName.h"
#include "ui/framework/DataConvertController.h"
#include "ui/pages/PageView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <functional>
#include <string>

namespace tabulex {
class TQuerySourceOptions;
class TTableSourceOptions;
class TSourceSetOptions;
} // namespace tabulex

namespace tabulex::ui {

//! The source page of one table (TOpenTableDlg).
class TTableSourceUIPackage : public TNamed<TTableSourceUIPackage, TUIPackage> {
public:
    void BindControls(QWidget* form) override;

    QLabel* lblSchema = nullptr;
    QComboBox* cbbSourceSchema = nullptr;
    QCheckBox* chkShowViews = nullptr;
    QComboBox* cbbSourceTable = nullptr;
    //! The sample grid, on pages that carry one.
    QTableWidget* grdData = nullptr;
};

//! The source page of one query (TOpenQueryDlg).
class TQuerySourceUIPackage : public TNamed<TQuerySourceUIPackage, TUIPackage> {
public:
    void BindControls(QWidget* form) override;

    QPlainTextEdit* edtSql = nullptr;
    QCheckBox* chkWordWrap = nullptr;
    QPushButton* btnGetFields = nullptr;
    QTableWidget* grdData = nullptr;
};

//! What the source pages of one item share: reading the source's columns and sample rows on
//! the database worker, then drawing them and telling the neighbours.
class TShowDataSourceController : public TDataConvertController, public TUsesDbWorker {
public:
    //! Reads the source again unless it was read for what the page shows now, after any
    //! read still running; then done(true) when the source has columns.
    void EnsureRead(std::function<void(bool read)> done);

protected:
    //! The source options of the session's one item.
    virtual TSourceOptions& Source() const = 0;
    //! What the page shows that the sample depends on (table name, query text).
    virtual std::string ReadKey() const = 0;
    //! The page's values now, to be written into the source options later on the worker, so
    //! that the window never writes options a job may be reading.
    virtual std::function<void()> CapturedSave() = 0;
    virtual QTableWidget* Grid() const = 0;
    //! Saves the page, reads the sample off the window's thread, then draws and notifies.
    void RefreshSample();
    void Drawn(const std::string& error);

    std::string FReadFor;
};

//! Schema, "Show Views" and table of a one-table source ("SourceSchema", "ShowViews",
//! "SourceTable").
class TTableSourceController : public TNamed<TTableSourceController, TShowDataSourceController> {
public:
    void InitUI() override;
    void LoadOptions() override;
    void SaveOptions() override;
    void SetOptions(TDataConvertModel* options) override;

protected:
    TSourceOptions& Source() const override;
    std::string ReadKey() const override;
    std::function<void()> CapturedSave() override;
    QTableWidget* Grid() const override;

private:
    TTableSourceUIPackage& Package() const;
    bool Check();
    void SchemaChanged();
    void ShowItems(const std::vector<std::string>& items, const std::string& select);

    TTableSourceOptions* FTable = nullptr;
};

//! The SQL text of a one-query source ("Sql"), with highlighting and a word-wrap switch.
class TQuerySourceController : public TNamed<TQuerySourceController, TShowDataSourceController> {
public:
    void InitUI() override;
    void LoadOptions() override;
    void SaveOptions() override;
    void SetOptions(TDataConvertModel* options) override;

protected:
    TSourceOptions& Source() const override;
    std::string ReadKey() const override;
    std::function<void()> CapturedSave() override;
    QTableWidget* Grid() const override;

private:
    TQuerySourceUIPackage& Package() const;

    TQuerySourceOptions* FQuery = nullptr;
};

} // namespace tabulex::ui
