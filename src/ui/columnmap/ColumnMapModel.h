#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <vector>

namespace tabulex::ui {

//! One row of the columns map: a source column and how it is written.
struct TColumnMapRow {
    bool Include = true;
    QString Source;
    QString Dest;
    QString DateFormat;
    QString NullIf = "NULL";
    bool IsNumeric = false;
};

//! The rows of the columns map grid: Include, Source Column, Destination Column, Date
//! Format, NullIf and, where the page has it, IsNumeric.
class TColumnMapModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn { colInclude, colSource, colDest, colDateFormat, colNullIf, colIsNumeric };

    explicit TColumnMapModel(bool withIsNumeric, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void SetRows(std::vector<TColumnMapRow> rows);
    const std::vector<TColumnMapRow>& Rows() const { return FRows; }
    //! Ticks or clears Include on every row.
    void SetAllIncluded(bool include);
    bool HasIsNumeric() const { return FWithIsNumeric; }

private:
    std::vector<TColumnMapRow> FRows;
    bool FWithIsNumeric;
};

} // namespace tabulex::ui
