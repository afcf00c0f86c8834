package nl.dalmerik.vorn.transfer;

import java.util.AbstractList;
import java.util.ArrayList;
import java.util.List;
import nl.dalmerik.vorn.values.TextWindow;

/**
 * The rows of an import batch, in order, kept as the packed text they crossed in: a row's values are
 * made when it is read, and let go again at once.
 */
final class ImportBatch extends AbstractList<String[]> {
    /** Rows from and up to those given of packed rows. */
    private static final class Run {
        final PackedImportRows rows;
        final int from;
        int to;

        Run(PackedImportRows rows, int from) {
            this.rows = rows;
            this.from = from;
            this.to = from;
        }
    }

    private final List<Run> runs = new ArrayList<>();
    private int size;
    /** The run the last row read was in, and its first row in the batch: rows are mostly read in order. */
    private int lastRun;
    private int lastRunStart;

    /** Adds a row of packed rows. */
    void add(PackedImportRows rows, int row) {
        Run last = runs.isEmpty() ? null : runs.get(runs.size() - 1);
        if (last == null || last.rows != rows || last.to != row) {
            last = new Run(rows, row);
            runs.add(last);
        }
        last.to++;
        size++;
    }

    @Override
    public int size() {
        return size;
    }

    /** The values of a row, null for NULL. */
    @Override
    public String[] get(int index) {
        Run run = runOf(index);
        return run.rows.row(run.from + index - lastRunStart);
    }

    /** Shows the values of a row in place (PackedImportRows.view). */
    void view(int index, TextWindow[] windows, CharSequence[] cells) {
        Run run = runOf(index);
        run.rows.view(run.from + index - lastRunStart, windows, cells);
    }

    private Run runOf(int index) {
        if (index < 0 || index >= size)
            throw new IndexOutOfBoundsException(index);
        if (index < lastRunStart) {
            lastRun = 0;
            lastRunStart = 0;
        }
        while (index - lastRunStart >= runs.get(lastRun).to - runs.get(lastRun).from) {
            lastRunStart += runs.get(lastRun).to - runs.get(lastRun).from;
            lastRun++;
        }
        return runs.get(lastRun);
    }

    /** Whether a value of the rows holds half a character (UnpairedSurrogate). */
    boolean holdsHalfCharacter() {
        for (Run run : runs) {
            if (run.rows.holdsHalfCharacter(run.from, run.to))
                return true;
        }
        return false;
    }
}
