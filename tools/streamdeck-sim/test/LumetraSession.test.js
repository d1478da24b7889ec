import assert from 'node:assert/strict';
import { test } from 'node:test';

import { conformanceFor } from '../lib/conformance/index.js';
import { lumetraConformance } from '../lib/conformance/lumetra.js';
import { Session } from '../lib/Session.js';

// What the runner and the terminal deck read of the session: the stand-in layer's executable
// (the "l" key starts the stand-in only when one was given), the conformance by name, and the
// plugin's naming settings.
test('the Lumetra session: its stand-in, the conformance by name, a key\'s name as lm_object_name', async () => {
    const session = new Session({ lumetraExe: '/nowhere/lumetra-sim', conformance: 'lumetra' });
    assert.equal(session.lumetraExe, '/nowhere/lumetra-sim');
    assert.equal(session.lumetra, null);
    assert.equal(session.app.conformance, lumetraConformance);
    assert.deepEqual(session.app.addKey({ id: 'k', kind: 'scene', name: 'Intro' }).settings, { lm_object_name: 'Intro' });

    const bare = new Session();
    assert.equal(bare.lumetraExe, null);
    assert.equal(bare.app.conformance, null);
    await bare.begin();
    await assert.rejects(bare.startLumetra(), /no Lumetra stand-in given/);
    assert.deepEqual(await bare.finish(), []);

    assert.throws(() => new Session({ conformance: 'nosuch' }), /no conformance profile "nosuch"/);
    assert.equal(conformanceFor('none'), null);
});
