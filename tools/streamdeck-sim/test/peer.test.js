// Another plugin under the simulator: the benchmarks' peer, written with the platform's Node.js
// SDK, is started as its own manifest says (node, its CodePath, its folder) and judged by the
// platform's rules only. It differs from our plugin in its wire form (its own member order) and
// in its registration, neither of which is a fault here.

import assert from 'node:assert/strict';
import { existsSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { test } from 'node:test';

import { PlatformSession } from '../lib/PlatformSession.js';
import { isCanonical } from '../lib/wireForm.js';
import { until } from './helpers.js';

const PEER = fileURLToPath(new URL('../../../bench/peer', import.meta.url));
const HELPER = fileURLToPath(new URL('./fixtures/fake-window-helper.js', import.meta.url));
const skip = existsSync(join(PEER, 'node_modules/@elgato/streamdeck'))
    ? false
    : 'bench/peer/node_modules is absent: run bench/peer/install.sh (npm ci) to run the peer';

test('the Node.js SDK peer registers, titles its keys, alerts on a press while Lumetra is away and follows its state', { skip }, async () => {
    const session = new PlatformSession({ bundleDir: PEER });
    await session.begin();
    let failures = null;
    try {
        const titleFile = join(session.tempFolder, 'lumetra-title');
        Object.assign(session.env, { LUMETRA_WINDOW_HELPER: HELPER, FAKE_LUMETRA_TITLE_FILE: titleFile });
        const intro = session.app.addKey({ id: 'intro', kind: 'scene', settings: { lm_object_name: 'Intro' } });
        const outro = session.app.addKey({ id: 'outro', kind: 'scene', settings: { lm_object_name: 'Outro' } });
        assert.equal(intro.action, 'com.korvane.lumetra.scene', 'the action is the manifest\'s');
        assert.equal(intro.states, 2, 'two states, as the manifest\'s images');
        await session.startPlugin();
        assert.deepEqual(session.app.plugin.args.slice(0, 1), [join(PEER, 'plugin.js')], 'started with node and its CodePath');

        await until(session.app, () => intro.title === 'Intro' && outro.title === 'Outro', 15000);
        // No Lumetra window: a press alerts.
        session.app.keyDown(intro);
        session.app.keyUp(intro);
        await until(session.app, () => intro.alerts.length > 0, 10000);
        assert.equal(intro.state, 0);

        // Lumetra shows Outro: the sweep lights that key only.
        writeFileSync(titleFile, 'Outro - Lumetra');
        await until(session.app, () => outro.state === 1, 10000);
        assert.equal(intro.state, 0);

        // The SDK writes "event" before "context": another plugin's wire form, not a fault.
        const fromPeer = session.record.entries.filter((entry) => entry.from === 'plugin');
        assert.ok(fromPeer.some((entry) => JSON.parse(entry.text).event === 'setTitle' && !isCanonical(entry.text)));
    } finally {
        failures = await session.finish();
    }
    assert.deepEqual(session.app.problems, [], 'no platform fault');
    // The SDK's plugin keeps its timers: ending it once its connection closed may take a signal.
    assert.deepEqual(failures.filter((failure) => !/plugin ended with/.test(failure)), []);
});
