// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

class QWidget;

namespace ostrel {

// While a query runs, the widgets that must wait for it are off and the cursor says the program is working; the
// cursor is given back however the wait ends, the window's closing included.
class QueryBusy {
public:
    explicit QueryBusy(std::vector<QWidget*> waiting);
    ~QueryBusy();
    QueryBusy(const QueryBusy&) = delete;
    QueryBusy& operator=(const QueryBusy&) = delete;

    void set(bool busy);

private:
    std::vector<QWidget*> waiting_;
    bool busy_ = false;
};

} // namespace ostrel
