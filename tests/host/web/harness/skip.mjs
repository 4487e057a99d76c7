// Thrown by a test that cannot run here; the runner exits with CTest's skip code.
export class Skip extends Error {}
