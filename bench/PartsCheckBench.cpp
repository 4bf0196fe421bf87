// SPDX-License-Identifier: GPL-3.0-or-later

// The parts-list check on a workshop's full stock: eighteen categories of
// 10 000 records, a parts list of 500 lines. Measured: reading the data files
// (the yardstick), the check from reading the parts list to every table row
// made, and counting again for another number of boards.

#include "Bench.h"
#include "BenchData.h"

#include "store/Categories.h"
#include "store/Messages.h"
#include "store/PartFacts.h"
#include "store/PartsCheck.h"
#include "store/PartsList.h"
#include "store/RecordList.h"
#include "store/ValueCodec.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>

namespace {

constexpr int StockRecords = 10000;
constexpr int ListLines = 500;
const std::string PartsListFile = "board-500.csv";

// Every category's data file with StockRecords records, and a parts list whose
// lines hit values, types, ordering suffixes and parts not in stock.
void PlaceStockAndList()
{
    static bool placed = false;
    if (placed)
        return;
    for (uint8_t category = 0; category < CategoryCount; ++category) {
        auto list = CreateRecordList(Categories[category].Kind);
        list->CategoryIndex = category;
        const int notation = Categories[category].Notation;
        const std::vector<int16_t> codes =
            notation >= 0 ? ValueCodes(notation, StockRecords) : std::vector<int16_t>{};
        char text[64];
        for (int i = 0; i < StockRecords; ++i) {
            std::snprintf(text, sizeof text, "T%02d-%05d", category, i);
            list->EditType = text;
            list->EditName = text;
            list->EditValue = notation >= 0 ? codes[static_cast<size_t>(i)] : 0;
            list->EditAmount = static_cast<int16_t>(i % 40);
            list->EditVoltage = 50;
            list->AddFromEditBuffer();
        }
        list->SaveDataFile();
    }
    const std::vector<int16_t> ohms = ValueCodes(0, StockRecords);
    const std::vector<int16_t> farads = ValueCodes(2, StockRecords);
    std::ofstream out(PartsListFile, std::ios::binary);
    out << "Reference,Value,Footprint,Qty\r\n";
    for (int i = 0; i < ListLines; ++i) {
        const size_t pick = static_cast<size_t>(i * 37 % StockRecords);
        switch (i % 5) {
        case 0:
            out << "R" << i << "-R" << i + 3 << "," << ValueCodeToStr(ohms[pick], 0)
                << ",R_0805,\r\n";
            break;
        case 1:
            out << "C" << i << "," << ValueCodeToStr(farads[pick], 2) << "F 25V,C_0805,2\r\n";
            break;
        case 2:
            out << "U" << i << ",T00-" << (10000 + static_cast<int>(pick)) % 100000
                << "P,DIP,1\r\n";
            break;
        case 3:
            out << "U" << i << ",T01-0" << pick % 10000 << ",SOIC,1\r\n";
            break;
        default:
            out << "J" << i << ",Conn_" << i << ",,1\r\n";
            break;
        }
    }
    placed = true;
}

// The yardstick: the data files read, as the check reads them.
void PartsStockRead(benchmark::State& state)
{
    PlaceStockAndList();
    for (auto _ : state) {
        const TPartsStock stock;
        benchmark::DoNotOptimize(stock.List(10).Count());
    }
}

// From reading the parts list to every row of the table, the stock read already.
void PartsCheckList(benchmark::State& state)
{
    PlaceStockAndList();
    const TPartsStock stock;
    TPartFacts facts;
    facts.Load();
    size_t cells = 0;
    for (auto _ : state) {
        TPartsCheck check(ReadPartsList(PartsListFile), stock);
        cells = 0;
        for (const TCheckedLine& line : check.Lines())
            cells += PartsTableRow(line, &facts).size();
        benchmark::DoNotOptimize(cells);
    }
    if (cells != ListLines * PartsTableColumns.size())
        state.SkipWithError("the check lost lines");
}

// Another number of boards: every line counted again.
void PartsCheckBoards(benchmark::State& state)
{
    PlaceStockAndList();
    const TPartsStock stock;
    TPartsCheck check(ReadPartsList(PartsListFile), stock);
    int boards = 1;
    for (auto _ : state) {
        boards = boards % MaxBoards + 1;
        check.SetBoards(boards);
        benchmark::DoNotOptimize(check.Lines().data());
    }
}

} // namespace

void RegisterPartsCheckBenchmarks()
{
    benchmark::RegisterBenchmark("parts_stock_read/18x10000", PartsStockRead)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("parts_check/500", PartsCheckList)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("parts_boards/500", PartsCheckBoards)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
}
