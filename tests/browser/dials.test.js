// A Stream Deck + on the simulator's page with the real plugin and the Lumetra stand-in: its dials
// turned, pushed and their strip tapped with the mouse, and the strip read back from the page.

import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { openBrowser } from './lib/browser.js';
import { DeckSystem } from './lib/DeckSystem.js';
import { artifact, ROOT } from './lib/paths.js';
import { waitFor } from './lib/waitFor.js';

let system;
let browser;
let page;

before(async () => {
    system = await DeckSystem.start({
        device: 'plus',
        keys: [
            { id: 'scene-key', kind: 'scene', name: 'Intro', column: 0, row: 0 },
            { id: 'output-key', kind: 'output', name: 'Main Out', column: 1, row: 0 },
        ],
        dials: [
            { id: 'scene-dial', kind: 'scene', name: 'Intro', column: 0 },
            { id: 'output-dial', kind: 'output', name: 'Main Out', column: 1 },
            { id: 'hotkey-dial', kind: 'hotkey', name: 'Marker', column: 3 },
        ],
        collection: path.join(ROOT, 'tests/browser/fixtures/collection.json'),
    });
    browser = await openBrowser();
    page = await browser.newPage({ width: 1100, height: 560 });
    await page.goto(system.web.url);
    await page.locator('.segment[aria-label]').first().waitFor();
});

after(async () => {
    await browser?.close();
    const failures = (await system?.stop()) ?? [];
    assert.deepEqual(failures, [], 'the simulator saw faults');
});

const segment = (id) => page.getByRole('button', { name: new RegExp(`^Touch strip of dial ${id}:`) });
const control = (label, id) => page.getByRole('button', { name: `${label} dial ${id}`, exact: true });

// What the page's strip shows for a dial: its text items by key.
async function strip(id) {
    const items = segment(id).locator('.item.text');
    const keys = await items.evaluateAll((elements) => elements.map((element) => [element.dataset.item, element.textContent]));
    return Object.fromEntries(keys);
}

async function waitForStrip(id, expected, timeoutMs = 10000) {
    const want = JSON.stringify(expected);
    let seen;
    await waitFor(`dial ${id} showing ${want}`, async () => {
        seen = await strip(id);
        return JSON.stringify(seen) === want;
    }, timeoutMs).catch((error) => {
        throw new Error(`${error.message}; the page shows ${JSON.stringify(seen)}`);
    });
}

test('the page draws a Stream Deck +: 8 key places in 2 rows of 4, a strip of 4 segments, each dial with its bound name and state', async () => {
    assert.equal(await page.locator('#grid .slot').count(), 8);
    assert.equal(await page.locator('#dials .dial-slot').count(), 4);
    assert.equal(await page.locator('#dials .segment.empty').count(), 1, 'the third dial is free');
    assert.equal(await page.locator('#deck-heading').textContent(), 'Stream Deck +');
    await waitForStrip('scene-dial', { title: 'Intro', value: 'On air' });
    await waitForStrip('output-dial', { title: 'Main Out', value: 'On' });
    await waitForStrip('hotkey-dial', { title: 'Marker', value: '' });
    assert.equal(await segment('scene-dial').locator('img[data-item="icon"]').count(), 1, 'the dial icon in the $A1 layout');
    await page.screenshot({ path: artifact('dials.png') });
});

test('turning a dial right and left moves its binding through Lumetra\'s scenes and stores it', async () => {
    await control('Turn right', 'scene-dial').click();
    await waitForStrip('scene-dial', { title: 'Main Stage', value: 'Off air' });
    await waitFor('the binding stored', () => system.app.key('scene-dial').settings.lm_object_name === 'Main Stage');
    await control('Turn left', 'scene-dial').click();
    await control('Turn left', 'scene-dial').click();
    // Past the first scene the list wraps to the last.
    await waitForStrip('scene-dial', { title: '<b>x</b> & "q"', value: 'Off air' });
    assert.equal(await segment('scene-dial').locator('b').count(), 0, 'a name with markup is shown as text');
    await page.screenshot({ path: artifact('dials-turned.png') });
});

test('pushing a scene dial switches Lumetra, and tapping an output dial\'s strip turns the output off and on', async () => {
    await control('Turn right', 'scene-dial').click();
    await waitForStrip('scene-dial', { title: 'Intro', value: 'On air' });
    await control('Turn right', 'scene-dial').click();
    await waitForStrip('scene-dial', { title: 'Main Stage', value: 'Off air' });
    await control('Push', 'scene-dial').click();
    await waitFor('Lumetra on Main Stage', async () => (await system.lumetra()).current_scene === 'Main Stage');
    await waitForStrip('scene-dial', { title: 'Main Stage', value: 'On air' });
    await waitFor('the scene key dark', async () =>
        await page.getByRole('button', { name: /^scene key scene-key:/ }).getAttribute('data-state') === '0');

    await segment('output-dial').click();
    await waitFor('Main Out disabled', async () => (await system.lumetra()).outputs.find((output) => output.name === 'Main Out').enabled === false);
    await waitForStrip('output-dial', { title: 'Main Out', value: 'Off' });
    await waitFor('the output key dark', async () =>
        await page.getByRole('button', { name: /^output key output-key:/ }).getAttribute('data-state') === '0');
    await segment('output-dial').click();
    await waitForStrip('output-dial', { title: 'Main Out', value: 'On' });
    await page.screenshot({ path: artifact('dials-pushed.png') });
});

test('with Lumetra closed every strip says so, and a tap shows an alert on the segment', async () => {
    await system.session.stopLumetra();
    await waitForStrip('scene-dial', { title: 'Main Stage', value: 'Lumetra closed' });
    await waitForStrip('hotkey-dial', { title: 'Marker', value: 'Lumetra closed' });
    await segment('hotkey-dial').click();
    await segment('hotkey-dial').locator('.alert').waitFor({ timeout: 10000 });
    await page.screenshot({ path: artifact('dials-closed.png') });
    await system.session.startLumetra();
    await waitForStrip('scene-dial', { title: 'Main Stage', value: 'On air' });
});

test('a dial\'s settings open its inspector, which offers Lumetra\'s scenes', async () => {
    await page.getByRole('button', { name: 'Settings of dial scene-dial' }).click();
    const inspector = page.frameLocator('#inspector iframe');
    await inspector.locator('#object:enabled').waitFor({ timeout: 10000 });
    assert.equal(await page.locator('#inspector-heading').textContent(), 'Dial scene-dial');
    assert.deepEqual(await inspector.locator('#object option').allTextContents(), ['Intro', 'Main Stage', '<b>x</b> & "q"']);
    await inspector.locator('#object').selectOption('Intro');
    await waitForStrip('scene-dial', { title: 'Intro', value: 'Off air' });
});
