// The deck as a streamer sees it, on the simulator's page with the real plugin and the Lumetra
// stand-in: outputs on air with their time, a stop that asks for a second press, and every key
// saying that Lumetra is closed; an output key's options in its inspector. The screenshots are
// the README's pictures (docs/images/keys.png and inspector-output.png are copies of them).

import assert from 'node:assert/strict';
import { writeFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { openBrowser } from './lib/browser.js';
import { DeckSystem } from './lib/DeckSystem.js';
import { artifact, ROOT } from './lib/paths.js';
import { waitFor } from './lib/waitFor.js';

const output = (name, options) => ({ lm_object_name: name, ...options });
const KEYS = [
    { id: 'intro', kind: 'scene', name: 'Intro', column: 0, row: 0 },
    { id: 'gameplay', kind: 'scene', name: 'Gameplay', column: 1, row: 0 },
    { id: 'chatting', kind: 'scene', name: 'Just Chatting', column: 2, row: 0 },
    { id: 'mute', kind: 'hotkey', name: 'Mute Mic', column: 3, row: 0 },
    { id: 'stream', kind: 'output', settings: output('Stream', { lm_show_time: true }), column: 0, row: 1 },
    { id: 'recording', kind: 'output', settings: output('Recording', { lm_confirm_off: true, lm_show_time: true }), column: 1, row: 1 },
    { id: 'replay', kind: 'output', settings: output('Replay Buffer', { lm_output_mode: 'on' }), column: 2, row: 1 },
    { id: 'outro', kind: 'scene', name: 'Outro', column: 3, row: 1 },
];
const DIALS = [
    { id: 'scene-dial', kind: 'scene', name: 'Gameplay', column: 0 },
    { id: 'stream-dial', kind: 'output', name: 'Stream', column: 1 },
];

let system;
let browser;
let page;

before(async () => {
    system = await DeckSystem.start({
        device: 'plus',
        keys: KEYS,
        dials: DIALS,
        collection: path.join(ROOT, 'tests/browser/fixtures/streamer.json'),
    });
    browser = await openBrowser();
    page = await browser.newPage({ width: 1100, height: 640 });
    await page.goto(system.web.url);
    await page.locator('.key').first().waitFor();
    // The keys only: the page's hint on how to use it is for the simulator's users.
    await page.addStyleTag({ content: '.hint { display: none; }' });
});

after(async () => {
    await browser?.close();
    const failures = (await system?.stop()) ?? [];
    assert.deepEqual(failures, [], 'the simulator saw faults');
});

const keyButton = (id) => page.getByRole('button', { name: new RegExp(`^\\w+ key ${id}:`) });
const titleOf = async (id) => (await keyButton(id).locator('.title span').allTextContents()).join('\n');
const stateOf = (id) => keyButton(id).getAttribute('data-state');

async function waitForTitle(id, pattern) {
    let seen;
    await waitFor(`${id} titled ${pattern}`, async () => pattern.test(seen = await titleOf(id))).catch((error) => {
        throw new Error(`${error.message}; the page shows ${JSON.stringify(seen)}`);
    });
}

// One picture of two decks side by side, each with its caption beneath.
async function sideBySide(pictures) {
    const cells = pictures.map(({ png, caption }) =>
        `<figure><img src="data:image/png;base64,${png.toString('base64')}"><figcaption>${caption}</figcaption></figure>`);
    const sheet = await browser.newPage({ width: 1200, height: 700 });
    await sheet.setContent(`<style>
        body { margin: 0; background: #1B1B1B; color: #D8D8D8; font: 14px system-ui, sans-serif; }
        main { display: inline-flex; gap: 8px; padding: 8px; }
        figure { margin: 0; } figcaption { text-align: center; padding-bottom: 8px; }
    </style><main>${cells.join('')}</main>`);
    const png = await sheet.locator('main').screenshot();
    await sheet.close();
    return png;
}

test('on air the keys show the scene, the outputs with their time, and a stop asking for a second press; closed, every key says so', async () => {
    await waitFor('the scene on air lit', async () => await stateOf('gameplay') === '1' && await stateOf('intro') === '0');
    await waitForTitle('stream', /^Stream\n\d:\d\d$/);
    await waitForTitle('recording', /^Recording\n\d:\d\d$/);
    assert.equal(await stateOf('replay'), '0');

    // "Press again" shows for two seconds: the picture is taken again should they run out first.
    let live;
    for (let attempt = 1; !live; attempt += 1) {
        await waitForTitle('recording', /^Recording\n/);
        await keyButton('recording').click();
        await waitForTitle('recording', /^Press\nagain$/);
        const png = await page.locator('.deck').screenshot();
        if (await titleOf('recording') === 'Press\nagain') live = png;
        else assert.ok(attempt < 3, '"Press again" went before the picture was taken, three times');
    }
    assert.equal((await system.lumetra()).outputs.find((o) => o.name === 'Recording').enabled, true, 'one press only asks');

    await system.session.stopLumetra();
    for (const { id, settings, name } of KEYS) {
        const words = (name ?? settings.lm_object_name).split(' ');
        await waitForTitle(id, new RegExp(`^${[...words, 'closed'].join('\\n')}$`));
    }
    await waitFor('the strips say Lumetra is closed', async () =>
        (await page.locator('#dials .item[data-item="value"]').allTextContents()).every((text) => text === 'Lumetra closed'));
    const closed = await page.locator('.deck').screenshot();
    await page.screenshot({ path: artifact('pictures-closed-page.png') });

    const keys = await sideBySide([
        { png: live, caption: 'Lumetra running' },
        { png: closed, caption: 'Lumetra closed' },
    ]);
    await writeFile(artifact('keys.png'), keys);
});

test('an output key\'s inspector offers "When pressed", "Press twice to turn off" and "Show time on air", set as the key is', async () => {
    await system.session.startLumetra();
    await page.getByRole('button', { name: 'Settings of key recording' }).click();
    const inspector = page.frameLocator('#inspector iframe');
    await inspector.locator('#object:enabled').waitFor({ timeout: 10000 });
    assert.equal(await inspector.getByLabel('When pressed').inputValue(), 'toggle');
    assert.equal(await inspector.getByLabel('Press twice to turn off').isChecked(), true);
    assert.equal(await inspector.getByLabel('Show time on air').isChecked(), true);
    await page.locator('#inspector').screenshot({ path: artifact('inspector-output.png') });
});
