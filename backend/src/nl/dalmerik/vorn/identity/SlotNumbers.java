package nl.dalmerik.vorn.identity;

import java.util.Arrays;

/**
 * The slot number of each row of a RowIdentities. Rows read in order into blocks they fill are numbered
 * in one run, each row's number the first's plus the row: such numbers take no memory at all, as they are
 * of every portion of a table read from the browser and of the rows taken from it until one is edited.
 * The first number that breaks the run writes them all out into pages of ints: a result's numbers then
 * grow a page at a time, where one array grown by doubling zeroed and copied twice the memory it ended
 * with and kept half of it unused. The first page starts small and doubles up to a page, so a small
 * result takes little. Not thread-safe.
 */
final class SlotNumbers {
    private static final int PAGE_SHIFT = 14;
    private static final int PAGE = 1 << PAGE_SHIFT;
    private static final int MASK = PAGE - 1;

    // While the numbers are one run: its first number and how many rows it numbers so far.
    private boolean inRun = true;
    private int runStart;
    private int runRows;
    // The rows room was asked for, which pages are made for once the run is broken.
    private int roomAskedFor;
    private int[][] pages = new int[0][];
    private int capacity;

    /** Numbers for as many rows as given before the first page grows (at most a page). */
    SlotNumbers(int expectedRows) {
        roomAskedFor = Math.max(0, expectedRows);
    }

    int get(int row) {
        return inRun ? runStart + row : pages[row >>> PAGE_SHIFT][row & MASK];
    }

    void set(int row, int slot) {
        if (inRun && continuesRun(row, slot)) {
            if (row == runRows) {
                if (runRows == 0)
                    runStart = slot;
                runRows++;
            }
            return;
        }
        writeOut();
        pages[row >>> PAGE_SHIFT][row & MASK] = slot;
    }

    /** Room for the rows given. */
    void makeRoom(int rows) {
        if (inRun) {
            roomAskedFor = Math.max(roomAskedFor, rows);
            return;
        }
        while (capacity < rows) {
            if (pages.length == 0) {
                addPage(Math.min(PAGE, rows));
            } else if (pages.length == 1 && pages[0].length < PAGE) {
                int[] grown = Arrays.copyOf(pages[0], Math.min(PAGE, Math.max(rows, pages[0].length * 2)));
                capacity = grown.length;
                pages[0] = grown;
            } else {
                addPage(PAGE);
            }
        }
    }

    /** Copies count numbers from the row of the other to the row here (room made already). */
    void copy(SlotNumbers from, int fromRow, int toRow, int count) {
        if (count == 0)
            return;
        if (inRun && from.inRun && fromRow + count <= from.runRows && continuesRun(toRow, from.get(fromRow))) {
            if (runRows == 0)
                runStart = from.get(fromRow);
            runRows = Math.max(runRows, toRow + count);
            return;
        }
        writeOut();
        if (from.inRun) {
            for (int i = 0; i < count; i++)
                set(toRow + i, from.get(fromRow + i));
            return;
        }
        while (count > 0) {
            int run = Math.min(count, Math.min(PAGE - (fromRow & MASK), PAGE - (toRow & MASK)));
            System.arraycopy(from.pages[fromRow >>> PAGE_SHIFT], fromRow & MASK, pages[toRow >>> PAGE_SHIFT],
                             toRow & MASK, run);
            fromRow += run;
            toRow += run;
            count -= run;
        }
    }

    /**
     * The numbers of the rows from the row given up to the end (excluded) move one row on; room for the end
     * row made already.
     */
    void shiftUp(int row, int end) {
        writeOut();
        for (int page = (end - 1) >> PAGE_SHIFT; end > row && page >= row >>> PAGE_SHIFT; page--) {
            int start = page << PAGE_SHIFT;
            int from = Math.max(row, start);
            int to = Math.min(end, start + PAGE);
            int[] numbers = pages[page];
            if (to == start + PAGE) {
                // The page's last number moves to the start of the next, already moved on.
                pages[page + 1][0] = numbers[MASK];
                to--;
            }
            System.arraycopy(numbers, from - start, numbers, from - start + 1, to - from);
        }
    }

    /** The numbers of the rows after the row given, up to the end (excluded), move one row back. */
    void shiftDown(int row, int end) {
        writeOut();
        for (int page = row >>> PAGE_SHIFT; end > row + 1 && page <= (end - 1) >>> PAGE_SHIFT; page++) {
            int start = page << PAGE_SHIFT;
            int from = Math.max(row + 1, start);
            int to = Math.min(end, start + PAGE);
            int[] numbers = pages[page];
            if (from == start) {
                // The page's first number moves to the end of the one before, already moved back.
                pages[page - 1][MASK] = numbers[0];
                from++;
            }
            System.arraycopy(numbers, from - start, numbers, from - start - 1, to - from);
        }
    }

    /**
     * Whether the row taking the number keeps the numbers one run: the row after the run taking the number
     * after its last (any number at or above zero for a first row), or a row of the run its own number.
     */
    private boolean continuesRun(int row, int slot) {
        if (runRows == 0)
            return row == 0 && slot >= 0;
        return row <= runRows && slot == runStart + row;
    }

    /** The run's numbers written out into pages, with room for the rows asked for; from now on pages. */
    private void writeOut() {
        if (!inRun)
            return;
        inRun = false;
        makeRoom(Math.max(roomAskedFor, runRows));
        for (int row = 0; row < runRows; row++)
            pages[row >>> PAGE_SHIFT][row & MASK] = runStart + row;
    }

    private void addPage(int size) {
        pages = Arrays.copyOf(pages, pages.length + 1);
        pages[pages.length - 1] = new int[size];
        capacity += size;
    }
}
