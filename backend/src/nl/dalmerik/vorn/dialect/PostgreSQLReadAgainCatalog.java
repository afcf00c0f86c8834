package nl.dalmerik.vorn.dialect;

import java.sql.Array;
import java.sql.Connection;
import java.sql.PreparedStatement;
import java.sql.SQLException;
import java.util.HashSet;
import java.util.List;
import java.util.Set;

/**
 * What PostgreSQL knows of the routines a statement read again may call: every volatile function, but the
 * server's own whose call only reads, waits, or does what a rollback takes back (a transaction's advisory
 * lock, a setting, a notification); a volatile function of the user's or of an extension counts whatever it
 * does, and so does an operator of theirs that calls one. Views and row security conditions are read through.
 */
final class PostgreSQLReadAgainCatalog implements ReadAgainCalls.Catalog {
    /** The first object id of objects made after the server's own catalog. */
    private static final int FIRST_USER_OBJECT = 16384;
    private static final String[] HARMLESS = {
        "random", "random_normal", "setseed", "clock_timestamp", "timeofday", "gen_random_uuid", "currval",
        "lastval", "pg_sleep", "pg_sleep_for", "pg_sleep_until", "set_config", "pg_notify", "pg_advisory_xact_lock",
        "pg_advisory_xact_lock_shared", "pg_try_advisory_xact_lock", "pg_try_advisory_xact_lock_shared",
        "pg_lock_status", "pg_blocking_pids", "pg_safe_snapshot_blocking_pids", "pg_isolation_test_session_is_blocked",
        "current_query", "pg_relation_size", "pg_table_size", "pg_indexes_size", "pg_total_relation_size",
        "pg_database_size", "pg_tablespace_size", "pg_ls_dir", "pg_ls_logdir", "pg_ls_waldir", "pg_ls_tmpdir",
        "pg_ls_archive_statusdir", "pg_ls_logicalmapdir", "pg_ls_logicalsnapdir", "pg_ls_replslotdir",
        "pg_stat_file", "pg_read_file", "pg_read_file_old", "pg_read_binary_file", "pg_current_logfile",
        "pg_current_wal_lsn", "pg_current_wal_insert_lsn", "pg_current_wal_flush_lsn", "pg_last_wal_receive_lsn",
        "pg_last_wal_replay_lsn", "pg_last_xact_replay_timestamp", "pg_last_committed_xact", "pg_is_in_recovery",
        "pg_is_wal_replay_paused", "pg_get_wal_replay_pause_state", "pg_control_checkpoint", "pg_control_init",
        "pg_control_recovery", "pg_control_system", "pg_stat_get_xact_blocks_fetched", "pg_stat_get_xact_blocks_hit",
        "pg_stat_get_xact_function_calls", "pg_stat_get_xact_function_self_time",
        "pg_stat_get_xact_function_total_time", "pg_stat_get_xact_numscans", "pg_stat_get_xact_tuples_deleted",
        "pg_stat_get_xact_tuples_fetched", "pg_stat_get_xact_tuples_hot_updated", "pg_stat_get_xact_tuples_inserted",
        "pg_stat_get_xact_tuples_returned", "pg_stat_get_xact_tuples_updated", "pg_stat_have_stats",
        "pg_stat_clear_snapshot", "pg_stat_get_recovery_prefetch", "pg_xact_commit_timestamp",
        "pg_xact_commit_timestamp_origin", "pg_xact_status", "txid_status", "pg_partition_tree",
        "pg_partition_ancestors", "pg_show_all_file_settings", "pg_hba_file_rules", "pg_ident_file_mappings",
        "pg_get_backend_memory_contexts", "pg_get_shmem_allocations", "pg_get_multixact_members", "pg_prepared_xact",
        "pg_notification_queue_usage", "pg_jit_available", "pg_collation_actual_version",
        "pg_database_collation_actual_version", "pg_sequence_last_value", "pg_get_wal_resource_managers",
        "pg_show_replication_origin_status", "pg_replication_origin_progress",
        "pg_replication_origin_session_is_setup", "pg_replication_origin_session_progress",
        "pg_logical_slot_peek_changes", "pg_logical_slot_peek_binary_changes", "lo_get", "currtid2"};
    private static final String LASTING =
        "SELECT lower(proname) FROM pg_proc WHERE provolatile = 'v' AND lower(proname) = ANY (?) AND (oid >= "
        + FIRST_USER_OBJECT + " OR proname <> ALL (?)) UNION SELECT o.oprname FROM pg_operator o JOIN pg_proc p "
        + "ON p.oid = o.oprcode WHERE o.oid >= " + FIRST_USER_OBJECT + " AND p.provolatile = 'v'";
    private static final String DEFINITIONS =
        "SELECT pg_get_viewdef(oid) FROM pg_class WHERE relkind = 'v' AND lower(relname) = ANY (?) UNION ALL "
        + "SELECT concat_ws(' ', pg_get_expr(p.polqual, p.polrelid), pg_get_expr(p.polwithcheck, p.polrelid)) "
        + "FROM pg_policy p JOIN pg_class c ON c.oid = p.polrelid WHERE lower(c.relname) = ANY (?)";

    @Override
    public Set<String> lastingRoutines(Connection connection, Set<String> names) throws SQLException {
        try (PreparedStatement statement = connection.prepareStatement(LASTING)) {
            statement.setArray(1, connection.createArrayOf("text", names.toArray()));
            statement.setArray(2, connection.createArrayOf("text", HARMLESS));
            return new HashSet<>(ReadAgainCalls.strings(statement));
        }
    }

    @Override
    public List<String> definitions(Connection connection, Set<String> names) throws SQLException {
        try (PreparedStatement statement = connection.prepareStatement(DEFINITIONS)) {
            Array array = connection.createArrayOf("text", names.toArray());
            statement.setArray(1, array);
            statement.setArray(2, array);
            return ReadAgainCalls.strings(statement);
        }
    }
}
