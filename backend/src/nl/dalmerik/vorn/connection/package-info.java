/**
 * Reaching a server and what its connection reports: the target a user connects to and its host
 * names, the sockets (with keep-alive) a session's connect and cancels make, the writes counted and the
 * work an open transaction holds. Depends on {@code errors}.
 */
package nl.dalmerik.vorn.connection;
