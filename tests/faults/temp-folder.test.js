// The temporary folder gone, or a file where it should be: a press is dropped without a crash
// but with an alert, a key that appears meanwhile is still bound and titled, and the first press
// once the folder is back works.

import assert from 'node:assert/strict';
import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { test } from 'node:test';

import { finish, sleep, startSession, waitFor } from './rig.js';

test('presses while the temporary folder is missing or not a folder are dropped; the next one works', async () => {
    const session = await startSession({
        keys: [{ id: 'intro', kind: 'scene', name: 'Intro' }, { id: 'outro', kind: 'scene', name: 'Outro' }],
    });
    const press = async (id) => {
        session.app.keyDown(session.app.key(id));
        await sleep(80);
        session.app.keyUp(session.app.key(id));
    };
    const scene = async () => (await session.lumetraState()).state.current_scene;
    try {
        await waitFor(session, () => session.app.key('intro').state === 1, 5000, 'the first sweep');

        // The plugin may be writing a list script into it at this moment: try again then.
        rmSync(session.tempFolder, { recursive: true, maxRetries: 10 });
        const alerts = session.app.key('outro').alerts.length;
        await press('outro');
        await waitFor(session, () => session.app.key('outro').alerts.length > alerts, 5000, 'an alert for the dropped press');
        assert.equal(await scene(), 'Intro');

        // A key that appears now cannot be sent its list, but it is bound, titled and set.
        session.app.addKey({ id: 'stage', kind: 'scene', name: 'Main Stage' });
        await waitFor(session, () => session.app.key('stage').title === 'Main\nStage', 5000, 'the new key titled');
        await waitFor(session, () => session.app.key('stage').state === 0, 5000, 'the new key set by the sweep');

        writeFileSync(session.tempFolder, 'a file where the folder was');
        await press('outro');
        await sleep(600);
        assert.equal(await scene(), 'Intro');
        assert.ok(session.app.plugin.running, 'the plugin is still running');

        rmSync(session.tempFolder);
        mkdirSync(session.tempFolder);
        await press('outro');
        await waitFor(session, () => session.app.key('outro').state === 1 && session.app.key('intro').state === 0, 5000,
            'the press once the folder is back');
        assert.equal(await scene(), 'Outro');
        await press('stage');
        await waitFor(session, () => session.app.key('stage').state === 1, 5000, 'the key that appeared without a folder');
        assert.equal(await scene(), 'Main Stage');
    } finally {
        await finish(session);
    }
});
