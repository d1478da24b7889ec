// The temporary folder gone, or a file where it should be: a press is dropped without a crash,
// and the first press once the folder is back works.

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

        rmSync(session.tempFolder, { recursive: true });
        await press('outro');
        await sleep(600);
        assert.equal(await scene(), 'Intro');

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
    } finally {
        await finish(session);
    }
});
