/**
 * The backend's failures and the words they are reported in: the exception a refused action throws
 * ({@code BackendException}), the text a driver's exception becomes ({@code Errors}), and our words for a
 * local file the driver was refused. Depends on nothing else of the backend.
 */
package nl.dalmerik.vorn.errors;
