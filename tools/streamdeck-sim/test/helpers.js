import { fileURLToPath } from 'node:url';

import { StreamDeckApp } from '../lib/StreamDeckApp.js';
import { eventually } from '../lib/waiting.js';

export const FAKE_PLUGIN = fileURLToPath(new URL('./fixtures/fake-plugin.js', import.meta.url));
export const CLI = fileURLToPath(new URL('../cli.js', import.meta.url));

// A listening application with these keys and the fake plugin launched (not yet registered).
export async function startApp(keys, env = {}, options = {}) {
    const app = new StreamDeckApp(options);
    await app.listen();
    for (const key of keys) app.addKey(key);
    app.launchPlugin(FAKE_PLUGIN, { env: { ...process.env, ...env } });
    return app;
}

export async function until(app, check, timeoutMs = 5000) {
    const result = await eventually(() => ({ ok: check(), actual: 'not yet' }), {
        timeoutMs,
        now: () => app.record.now(),
        subscribe: (listener) => {
            app.on('change', listener);
            return () => app.off('change', listener);
        },
    });
    if (!result.ok) throw new Error('condition did not hold in time');
}

export const sent = (app, to) =>
    app.record.entries.filter((entry) => entry.from === 'deck' && entry.to === to).map((entry) => JSON.parse(entry.text));
