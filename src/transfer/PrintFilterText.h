#pragma once

#include <QString>

class QuickFilterConditions;

// The quick filter in force as the print header names it: in the words its bar shows ("region Contains
// Europe"), never the SQL made of them.
namespace PrintFilterText
{

// The conditions joined by ", ": column, operator title and value; a test for emptiness without a value;
// a free condition as written. Empty when no condition holds a value.
QString describe(const QuickFilterConditions &conditions);

} // namespace PrintFilterText
