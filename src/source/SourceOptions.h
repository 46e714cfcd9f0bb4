#pragma once

#include "model/DataConvertModel.h"
#include "platform/ClassName.h"
#include "source/DBReader.h"
#include "source/PartColumnDataReader.h"
#include "source/TableStruct.h"

#include <memory>
#include <string>
#include <vector>

namespace tabulex {

//! What a session reads for one item: a table or a query, and which columns in which order.
//! The options own the item's reader and table structure, read the column names and a
//! ten-row sample, and build the statement the reader runs.
class TSourceOptions : public TNamed<TSourceOptions, TDataConvertModel> {
public:
    TSourceOptions();
    ~TSourceOptions() override;

    void Save(TIniFile& file, const std::string& section) const override;
    void Load(const TIniFile& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    void AfterLoad() override { ReadSourceColumns(); }
    std::string Describe() const override;

    //! Reads the columns, settles the selection and builds the export statement.
    virtual void PrepareConvert();
    //! The reader the converter drives: the reader itself, or a column wrapper over it.
    virtual TDataReader* DataReader();
    virtual const TTableStruct& TableStruct() const { return *FTableStruct; }
    virtual const TSampleRows& SampleRows() const { return FSampleRows; }
    virtual int SelectedColumnCount() const { return int(SelectedColumnIndexes.size()); }
    virtual int OriginColumnCount() const { return int(OriginColumnNames.size()); }
    //! One line naming the source, e.g. "DB: ..., Table: Orders".
    virtual std::string SourceDescription() const = 0;
    //! The name a destination of this source is named after: the set's, else the item's.
    const std::string& DestName() const { return SetName.empty() ? ItemName : SetName; }
    //! Points a table source at another table of a set; queries ignore it.
    virtual void SetSourceItem(const std::string& schema, const std::string& name) {}

    void ReadSourceColumns();
    //! Drops a stored index list that no longer fits the columns (and says so in the log).
    void ValidateSelection();
    void SelectAll();
    bool IsAllSelected() const;
    //! Chooses the source columns named, in that order (matched ignoring case), and builds
    //! the structure and statement again. False, changing nothing, when a name is not a
    //! column of the source; call after PrepareConvert.
    virtual bool SelectColumnsByName(const std::vector<std::string>& names);

    //! Replaces the reader, e.g. with one bound to another connection.
    void SetReader(std::unique_ptr<TDBReader> reader);
    TDBReader& Reader() { return *FReader; }

    std::string SetType = "SetType1To1";
    std::string ItemName;
    //! Set while every item of a set fills one destination: the set's name, which that
    //! destination is named after in place of the current item.
    std::string SetName;
    bool MapColumns = false;
    std::vector<std::string> SelectedColumnIndexes;
    std::vector<std::string> SelectedColumnNames;
    std::vector<std::string> OriginColumnNames;

protected:
    virtual void PrepareSampleSql() = 0;
    virtual void PrepareExportSql() = 0;
    virtual void SetupTableStruct() = 0;
    void IndexesFromNames();
    void NamesFromIndexes();

    std::unique_ptr<TDBReader> FReader;
    std::unique_ptr<TTableStruct> FTableStruct;
    TSampleRows FSampleRows;
    TPartColumnDataReaderAdapter FColumnWrapper;
};

} // namespace tabulex
