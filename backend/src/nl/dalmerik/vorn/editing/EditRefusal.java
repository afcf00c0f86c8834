package nl.dalmerik.vorn.editing;

import nl.dalmerik.vorn.errors.BackendException;
import nl.dalmerik.vorn.rows.EditedValue;

/** A row's edit that cannot be written as it stands; the column at fault, -1 where it is not known. */
abstract class EditRefusal extends Exception {
    private static final long serialVersionUID = 1L;
    final int column;

    private EditRefusal(int column, String message) {
        super(message);
        this.column = column;
    }

    /** The column the user is shown the refusal on, given the one typed into last. */
    abstract int shownOn(int lastChanged);

    /** Why the typed value was refused; null when no typed value was. */
    abstract String reason();

    /** The failure the edit ends with. */
    abstract BackendException failure();

    /** A typed value the column cannot take. */
    static final class TypedValue extends EditRefusal {
        private static final long serialVersionUID = 1L;

        TypedValue(int column, String reason) {
            super(column, reason);
        }

        @Override
        int shownOn(int lastChanged) {
            return column;
        }

        @Override
        String reason() {
            return getMessage();
        }

        @Override
        BackendException failure() {
            return new BackendException(EditedValue.INVALID_INPUT);
        }
    }

    /** The row no longer holds what was read (column -1: which column is not known). */
    static final class Changed extends EditRefusal {
        private static final long serialVersionUID = 1L;

        Changed(int column) {
            super(column, RowEditor.CHANGED);
        }

        @Override
        int shownOn(int lastChanged) {
            return column >= 0 ? column : lastChanged;
        }

        @Override
        String reason() {
            return null;
        }

        @Override
        BackendException failure() {
            return new BackendException(RowEditor.CHANGED);
        }
    }
}
