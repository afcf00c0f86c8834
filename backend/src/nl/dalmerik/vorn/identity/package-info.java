/**
 * What finds each row of an editable result again: a row's key and the hashes of its cells, packed in
 * blocks outside the Java heap. Depends on nothing else of the backend; the result set reads identities
 * into it and the row editor checks a row against its identity before writing.
 */
package nl.dalmerik.vorn.identity;
