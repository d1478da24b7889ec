// Polls until `check` returns a value other than undefined or false, within a generous bound:
// these tests run on a loaded two-core machine. The wait is the simulator's own.

import { eventually } from '../../../tools/streamdeck-sim/lib/waiting.js';

export async function waitFor(what, check, timeoutMs = 10000) {
    const start = performance.now();
    let value;
    const result = await eventually(async () => {
        value = await check();
        return { ok: value !== undefined && value !== false };
    }, { timeoutMs, now: () => performance.now(), pollMs: 25 });
    if (!result.ok) throw new Error(`${what}: not within ${timeoutMs} ms`);
    return { value, ms: result.heldAt - start };
}
