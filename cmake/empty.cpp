// The source of the targets that only hold the tests' precompiled headers.
