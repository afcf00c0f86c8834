/**
 * Moments as the user writes and reads them: the date and time patterns of the preferences, the text a
 * cell shows for a date, a time or a timestamp, and the text a user types for one read back. Depends on
 * nothing else of the backend.
 */
package nl.dalmerik.vorn.moment;
