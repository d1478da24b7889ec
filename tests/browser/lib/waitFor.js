// Polls until `check` returns a value other than undefined or false, within a generous bound:
// these tests run on a loaded two-core machine.

export async function waitFor(what, check, timeoutMs = 10000) {
    const start = performance.now();
    for (;;) {
        const value = await check();
        if (value !== undefined && value !== false) return { value, ms: performance.now() - start };
        if (performance.now() - start > timeoutMs) throw new Error(`${what}: not within ${timeoutMs} ms`);
        await new Promise((resolve) => setTimeout(resolve, 25));
    }
}
