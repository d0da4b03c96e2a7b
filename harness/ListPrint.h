#pragma once
// The list of a list view as the test program prints it: the column headers, then one line a
// row with each column's picture key in brackets, its text, and the row's tool tip.
//
//   columns: "Страна" | "Население"
//   row 1: [_1] "Canada" | [_5] "1234" | tip "Canada"
//
// Texts are UTF-8 in double quotes; a column without a picture shows no brackets.

#include <string>

namespace zt {

class ListView;

std::string printList(const ListView& list);

}  // namespace zt
