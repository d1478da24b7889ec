// Waiting for a condition with a bound, and checking that one holds for a while. A condition is
// a function returning { ok, actual }; it is checked at once, on every wake-up from `subscribe`
// (synchronously, so that a state that lasts a single message is still seen) and every `pollMs`.
// Conditions that must ask another process return a promise and are polled. A condition may
// say when it came true (`at`), for instance the arrival of the message that made it so.

import { setTimeout as sleep } from 'node:timers/promises';

export async function eventually(check, { timeoutMs, now, subscribe = null, pollMs = 20 }) {
    const deadline = now() + timeoutMs;
    let heldAt = null;
    let actual;
    const judge = (result) => {
        actual = result.actual;
        if (result.ok && heldAt === null) heldAt = result.at ?? now();
    };
    let wake = () => {};
    const unsubscribe = subscribe?.(() => {
        if (heldAt !== null) return;
        const result = check();
        if (!(result instanceof Promise)) judge(result);
        wake();
    });
    try {
        while (heldAt === null) {
            judge(await check());
            if (heldAt !== null) break;
            const left = deadline - now();
            if (left <= 0) return { ok: false, actual };
            await new Promise((resolve) => {
                wake = resolve;
                sleep(Math.min(pollMs, left)).then(resolve);
            });
        }
        return { ok: true, heldAt };
    } finally {
        unsubscribe?.();
    }
}

export async function throughout(check, { durationMs, now, subscribe = null, pollMs = 20 }) {
    const end = now() + durationMs;
    let broken = null;
    const judge = (result) => {
        if (!result.ok && broken === null) broken = { at: now(), actual: result.actual };
    };
    let wake = () => {};
    const unsubscribe = subscribe?.(() => {
        const result = check();
        if (!(result instanceof Promise)) judge(result);
        wake();
    });
    try {
        while (broken === null) {
            judge(await check());
            const left = end - now();
            if (broken !== null || left <= 0) break;
            await new Promise((resolve) => {
                wake = resolve;
                sleep(Math.min(pollMs, left)).then(resolve);
            });
        }
        return broken === null ? { ok: true } : { ok: false, actual: broken.actual, at: broken.at };
    } finally {
        unsubscribe?.();
    }
}
