// Shared fixtures of the database unit tests: the Polish format settings and a small in-memory
// list of route segments.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vcl/db.h"

// Runs a test under the Polish locale's settings and restores the process's afterwards.
class PolishFormatSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = FormatSettings();
        TFormatSettings& fs = FormatSettings();
        fs.DecimalSeparator = u',';
        fs.ThousandSeparator = "\u00A0";
        fs.DateSeparator = u'.';
        fs.TimeSeparator = u':';
        fs.ShortDateFormat = "dd.MM.yyyy";
        fs.LongTimeFormat = "hh:nn:ss";
        fs.ShortTimeFormat = "hh:nn";
    }
    void TearDown() override { FormatSettings() = saved_; }

private:
    TFormatSettings saved_;
};

// Ten rows: id 1..10, nazwa "Odcinek <id>", kwota id * 10.5 (Null for id 4), data 2024-03-<id>,
// aktywny for odd ids.
inline TMemDataSet* MakeSegments(TComponent* owner = nullptr, int rows = 10)
{
    auto* ds = New<TMemDataSet>(owner);
    ds->FieldDefs()->Add("id", ftInteger);
    ds->FieldDefs()->Add("nazwa", ftWideString, 40);
    ds->FieldDefs()->Add("kwota", ftFloat);
    ds->FieldDefs()->Add("data", ftDateTime);
    ds->FieldDefs()->Add("aktywny", ftBoolean);
    for (int i = 1; i <= rows; ++i)
        ds->AppendRecord({Variant(i), Variant("Odcinek " + std::to_string(i)),
                          i == 4 ? Variant::Null() : Variant(i * 10.5), Variant(EncodeDate(2024, 3, i)),
                          Variant(i % 2 == 1)});
    return ds;
}

// Records what a data set and its data source report, in order.
struct EventLog {
    std::vector<std::string> events;

    void Watch(TDataSet* ds)
    {
        ds->BeforeOpen = [this](TDataSet*) { events.push_back("BeforeOpen"); };
        ds->AfterOpen = [this](TDataSet*) { events.push_back("AfterOpen"); };
        ds->BeforeClose = [this](TDataSet*) { events.push_back("BeforeClose"); };
        ds->AfterClose = [this](TDataSet*) { events.push_back("AfterClose"); };
        ds->BeforeScroll = [this](TDataSet*) { events.push_back("BeforeScroll"); };
        ds->AfterScroll = [this](TDataSet* d) { events.push_back("AfterScroll:" + std::to_string(d->RecNo())); };
    }
    void Add(std::string e) { events.push_back(std::move(e)); }
    void Clear() { events.clear(); }
};
