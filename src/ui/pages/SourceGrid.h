#pragma once

#include <QComboBox>
#include <QTableWidget>
#include <functional>
#include <string>
#include <vector>

namespace tabulex {
class TSourceOptions;
}

namespace tabulex::ui {

class TDbWorker;

//! Draws a source's field names and sample rows into a grid: a header row of names, row
//! numbers from 1 down the side; columns as wide as the font size times the text length, at
//! most 200 pixels. With no fields or rows the grid keeps 2 columns and 2 rows.
void DrawSampleGrid(QTableWidget* grid, const TSourceOptions& source);

//! The database's schemas, its default schema and the items of one schema, read together.
struct TSchemaListing {
    std::vector<std::string> Schemas;
    std::string DefaultSchema;
    std::vector<std::string> Items;
};
//! Reads the listing for schema (empty: the default); runs on the database worker.
TSchemaListing ListSchema(const std::string& schema, bool showViews);

//! Fills a schema box with the listing's schemas, or hides it (and its label) when the
//! database has none, and selects the saved schema (empty: the default). A saved schema the
//! database lacks is named in "Source DB Schema: "<name>" not exists.".
void ShowSchemaListing(QComboBox* box, QWidget* label, const TSchemaListing& listing,
                       const std::string& saved);

//! The schema chosen in a schema box; empty when the database has none.
std::string ChosenSchema(const QComboBox* box);

//! Lists the schema chosen in box on the worker, then calls shown on the window's thread with
//! the listing, after showing a read error (if any) over box's window.
void PostSchemaListing(TDbWorker& worker, QObject* context, QComboBox* box, bool showViews,
                       std::function<void(const TSchemaListing&)> shown);
//! Lists a saved schema (empty: the default) on the worker with waiting disabled meanwhile;
//! then, on the window's thread, enables waiting again, shows a read error (if any) over its
//! window and calls shown with the listing.
void PostSavedSchemaListing(TDbWorker& worker, QObject* context, QWidget* waiting,
                            const std::string& schema, bool showViews,
                            std::function<void(const TSchemaListing&)> shown);

} // namespace tabulex::ui
