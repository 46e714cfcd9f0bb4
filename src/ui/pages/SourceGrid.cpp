/*
 * Draws a source's sample into a grid and reads schema listings for the source pages. ListSchema
 * does the database reads and is meant to run on the database worker. PostSchemaListing and
 * PostSavedSchemaListing post it there, then hand the result to a callback on the window's thread.
 * ShowSchemaListing fills the schema box from the result. PostSchemaListing takes the box's
 * current schema through ChosenSchema when the job is posted.
 */
#include "ui/pages/SourceGrid.h"

#include "source/DBDictionary.h"
#include "source/DBObjectFactory.h"
#include "source/SourceOptions.h"
#include "source/SourceSchemaOptions.h"
#include "ui/framework/Controls.h"
#include "ui/framework/UiMessages.h"
#include "ui/run/DbWorker.h"

#include <QHeaderView>
#include <algorithm>
#include <memory>

namespace tabulex::ui {

// For example, with a 9-point font, a column named "ID" whose longest value has 5 characters gets
// 9 * (5 + 1) = 54 pixels. One whose longest value has 30 characters would get 279, which is
// capped at 200.
void DrawSampleGrid(QTableWidget* grid, const TSourceOptions& source) {
    if (!grid)
        return;
    const auto& names = source.OriginColumnNames;
    const auto& rows = source.SampleRows();
    grid->clear();
    // Both empty lists give a blank 2 x 2 grid rather than none, so the grid still looks like a
    // table. The header list is then empty, and the row labels are "1" and "2".
    if (names.empty() || rows.empty()) {
        grid->setColumnCount(2);
        grid->setRowCount(2);
    } else {
        grid->setColumnCount(static_cast<int>(names.size()));
        grid->setRowCount(static_cast<int>(rows.size()));
    }
    // pointSize() is -1 when the font is sized in pixels, so 9 stands in as the per-character
    // width.
    const int charWidth = grid->font().pointSize() > 0 ? grid->font().pointSize() : 9;
    QStringList header;
    for (const std::string& name : names)
        header << Q(name);
    grid->setHorizontalHeaderLabels(header);
    QStringList numbers;
    for (int r = 0; r < grid->rowCount(); ++r)
        numbers << QString::number(r + 1);
    grid->setVerticalHeaderLabels(numbers);
    // Each width starts at the field name's length, so a column of short values still fits its
    // header. The vector is sized by names, so cells past the last name are never set.
    std::vector<int> widths(names.size(), 0);
    for (std::size_t c = 0; c < names.size(); ++c)
        widths[c] = static_cast<int>(names[c].size());
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (std::size_t c = 0; c < names.size() && c < rows[r].size(); ++c) {
            QString text = Q(rows[r][c]);
            grid->setItem(r, static_cast<int>(c), new QTableWidgetItem(text));
            widths[c] = std::max(widths[c], static_cast<int>(text.size()));
        }
    for (std::size_t c = 0; c < widths.size(); ++c)
        grid->setColumnWidth(static_cast<int>(c), std::min(200, charWidth * (widths[c] + 1)));
}

// An empty schema is not in the list, so it falls through to the default schema, as the header
// promises.
TSchemaListing ListSchema(const std::string& schema, bool showViews) {
    TSchemaListing listing;
    TDBDictionary& dictionary = TDBObjectFactory::Source().Dictionary();
    listing.Schemas = dictionary.GetSchemas();
    listing.DefaultSchema = dictionary.DefaultSchema();
    TSourceSchemaOptions options;
    // A schema the database does not have lists the default one's tables; the page says so.
    const bool known =
        std::find(listing.Schemas.begin(), listing.Schemas.end(), schema) != listing.Schemas.end();
    // Only the resolved name reaches the options; the listing's Items therefore belong to the
    // default schema when the asked-for one is unknown.
    options.SourceSchema = known ? schema : listing.DefaultSchema;
    options.ShowViews = showViews;
    listing.Items = options.ItemNames();
    return listing;
}

void ShowSchemaListing(QComboBox* box, QWidget* label, const TSchemaListing& listing,
                       const std::string& saved) {
    box->clear();
    for (const std::string& schema : listing.Schemas)
        box->addItem(Q(schema));
    box->setVisible(!listing.Schemas.empty());
    if (label)
        label->setVisible(!listing.Schemas.empty());
    const auto& schemas = listing.Schemas;
    // The warning appears only for a non-empty saved name; the box is then still asked to show
    // that name.
    if (!saved.empty() && std::find(schemas.begin(), schemas.end(), saved) == schemas.end())
        TUiMessages::Show(box->window(), "Source DB Schema: \"" + Q(saved) + "\" not exists.");
    SetComboText(box, Q(saved.empty() ? listing.DefaultSchema : saved));
}

// A box with no items is hidden by ShowSchemaListing, and its empty result makes ListSchema use
// the default schema.
std::string ChosenSchema(const QComboBox* box) {
    return box->count() > 0 ? S(box->currentText()) : std::string();
}

void PostSchemaListing(TDbWorker& worker, QObject* context, QComboBox* box, bool showViews,
                       std::function<void(const TSchemaListing&)> shown) {
    // The job fills the shared listing and the completion reads it, so both lambdas hold the
    // pointer. After a failed read, shown still runs with whatever the job left, at worst an empty
    // listing.
    auto listing = std::make_shared<TSchemaListing>();
    // The schema is read from the box here, on the window's thread, so the worker never touches
    // the widget.
    worker.Post([listing, schema = ChosenSchema(box),
                 showViews] { *listing = ListSchema(schema, showViews); },
                context,
                [listing, box, shown = std::move(shown)](const std::string& error) {
                    if (!error.empty())
                        TUiMessages::Show(box->window(), Q(error));
                    shown(*listing);
                });
}

void PostSavedSchemaListing(TDbWorker& worker, QObject* context, QWidget* waiting,
                            const std::string& schema, bool showViews,
                            std::function<void(const TSchemaListing&)> shown) {
    // The widget stays disabled until the result arrives, so it cannot start a second listing
    // meanwhile. It is enabled again before shown runs, so shown may disable it once more.
    waiting->setEnabled(false);
    PostFor(
        worker, context, [schema, showViews] { return ListSchema(schema, showViews); },
        [waiting, shown = std::move(shown)](const TSchemaListing& listing,
                                            const std::string& error) {
            waiting->setEnabled(true);
            if (!error.empty())
                TUiMessages::Show(waiting->window(), Q(error));
            shown(listing);
        });
}

} // namespace tabulex::ui
