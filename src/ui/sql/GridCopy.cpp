/*
 * Builds clipboard text for a grid selection by running sql again on the connection. By selection
 * mode it returns one column under its header, the current row joined by tabs, one cell, or every
 * row under a tab-separated header line. Multi-line results end each line with CRLF. Null values
 * become empty text. An empty result or an out-of-range column gives an empty string.
 */
#include "ui/sql/GridCopy.h"

#include "db/DbQuery.h"

namespace tabulex::ui {

namespace {

constexpr const char* kLineEnd = "\r\n";

// A NULL field and empty text both come out as an empty string.
QString Value(TDbQuery& query, int field) {
    if (query.IsNull(field))
        return {};
    const std::string_view text = query.AsText(field);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString Joined(TDbQuery& query, const QString& separator) {
    QString line;
    for (int field = 0; field < query.FieldCount(); ++field)
        line += (field ? separator : QString()) + Value(query, field);
    return line;
}

// RecNo is treated as 1-based, so record 0 is the first row. For record 2 the loop stops when
// RecNo is 3. It only moves forward, and the query has just been opened.
void MoveTo(TDbQuery& query, int record) {
    while (!query.Eof() && query.RecNo() - 1 < record)
        query.Next();
}

} // namespace

QString GridCopyText(TDbConnection& connection, const std::string& sql,
                     const TDBGridSelectOptions& selection, int currentRecord) {
    TDbQuery query(connection);
    query.SetSql(sql);
    query.Open();
    if (query.Eof())
        return {};
    const int column = selection.Column;
    QString text;
    switch (selection.Mode) {
    case TDBGridSelectOptions::OneColumn:
        // A column outside the result's fields copies nothing, not even the header.
        if (column < 0 || column >= query.FieldCount())
            return {};
        text = QString::fromStdString(query.FieldName(column)) + kLineEnd;
        for (; !query.Eof(); query.Next())
            text += Value(query, column) + kLineEnd;
        return text;
    case TDBGridSelectOptions::OneRow:
        MoveTo(query, currentRecord);
        // A current record past the last row gives an empty string.
        return query.Eof() ? QString() : Joined(query, "\t");
    case TDBGridSelectOptions::OneCell:
        MoveTo(query, currentRecord);
        return query.Eof() || column < 0 || column >= query.FieldCount() ? QString()
                                                                         : Value(query, column);
    case TDBGridSelectOptions::All:
        // The header line is the field names joined by tabs, matching the layout of the data lines
        // below it.
        for (int field = 0; field < query.FieldCount(); ++field)
            text += (field ? "\t" : "") + QString::fromStdString(query.FieldName(field));
        text += kLineEnd;
        for (; !query.Eof(); query.Next())
            text += Joined(query, "\t") + kLineEnd;
        return text;
    case TDBGridSelectOptions::None:
        break;
    }
    return {};
}

} // namespace tabulex::ui
