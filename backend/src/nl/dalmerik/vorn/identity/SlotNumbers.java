package nl.dalmerik.vorn.identity;

import java.util.Arrays;

/**
 * The slot number of each row of a RowIdentities, in pages of ints: a result's numbers grow a page at a
 * time, where one array grown by doubling zeroed and copied twice the memory it ended with (eight megabytes
 * for a million rows, all of it fresh in a young process) and kept half of it unused. The first page starts
 * small and doubles up to a page, so a small result takes little. Not thread-safe.
 */
final class SlotNumbers {
    private static final int PAGE_SHIFT = 14;
    private static final int PAGE = 1 << PAGE_SHIFT;
    private static final int MASK = PAGE - 1;

    private int[][] pages = new int[0][];
    private int capacity;

    /** Numbers for as many rows as given before the first page grows (at most a page). */
    SlotNumbers(int expectedRows) {
        if (expectedRows > 0)
            addPage(Math.min(expectedRows, PAGE));
    }

    int get(int row) {
        return pages[row >>> PAGE_SHIFT][row & MASK];
    }

    void set(int row, int slot) {
        pages[row >>> PAGE_SHIFT][row & MASK] = slot;
    }

    /** Room for the rows given. */
    void makeRoom(int rows) {
        while (capacity < rows) {
            if (pages.length == 1 && pages[0].length < PAGE) {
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

    private void addPage(int size) {
        pages = Arrays.copyOf(pages, pages.length + 1);
        pages[pages.length - 1] = new int[size];
        capacity += size;
    }
}
