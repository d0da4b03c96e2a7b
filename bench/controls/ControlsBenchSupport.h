#pragma once
// What the control's benchmarks share: the record source of n records (int key, two texts, an int,
// a date), a form with a list view of four columns and a ZtRowlane bound to it, and a timer.

#include <chrono>
#include <memory>

#include "controls/ZtRowlane.h"
#include "platform/container/Form.h"
#include "platform/listview/ListView.h"
#include "platform/recordset/Recordset.h"

namespace zt::bench {

// Fields KEY (3), fName (8), fCity (8), fCount (3), fWhen (7); texts vary from row to row so that
// sorting them does real work.
std::shared_ptr<Recordset> makeRecords(int32_t n);

// The i-th name and city, as makeRecords writes them.
Text nameOf(int32_t i);
Text cityOf(int32_t i);

// A run-time form with "ListView1" (columns fName, fCity, fCount, fWhen with the format
// "d mmm yyyy") and a ZtRowlane bound to it by name, key field KEY.
struct Host {
    Host();
    ~Host();
    Form form;
    std::shared_ptr<ListView> list;
    std::shared_ptr<ZtRowlane> ctl;
};

inline double secondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace zt::bench
