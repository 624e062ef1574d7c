// Keeps the test-support archive non-empty before any support code exists.
