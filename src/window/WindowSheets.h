#pragma once

#include <QObject>

#include <array>
#include <functional>
#include <memory>

class VornTabbedWindowController;

// The sheets and assistants a main window holds for its documents. Other parts of the program register
// how to make each; the import and export assistants live from their create to their destroy call, and
// a shared sheet is made on first use, then kept. Main thread.
class WindowSheets
{
public:
    enum class Sheet { Import, Export, RecycleBin, ConnectionDetails };
    using Maker = std::function<std::unique_ptr<QObject>(VornTabbedWindowController *)>;
    static void setMaker(Sheet sheet, Maker maker);

    explicit WindowSheets(VornTabbedWindowController &window) : window_(window) {}

    // An assistant that lives from its create to its destroy call: one at a time of each kind.
    QObject *create(Sheet sheet);
    QObject *current(Sheet sheet) const { return sheets_[size_t(sheet)].get(); }
    void destroy(Sheet sheet);
    // Made on first use, then kept.
    QObject *shared(Sheet sheet);

private:
    VornTabbedWindowController &window_;
    std::array<std::unique_ptr<QObject>, 4> sheets_;
};
