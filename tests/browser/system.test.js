// The whole system in a browser: the simulator's deck page with the bundle's inspector in a frame,
// the real plugin, and the Lumetra stand-in under a private X display.

import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { openBrowser } from './lib/browser.js';
import { DeckSystem } from './lib/DeckSystem.js';
import { artifact, ROOT } from './lib/paths.js';
import { waitFor } from './lib/waitFor.js';

const MARKUP = '<b>x</b> & "q"';
const KEYS = [
    { id: 'scene-1', kind: 'scene', name: 'Intro' },
    { id: 'scene-2', kind: 'scene', name: 'Intro' },
    { id: 'scene-3', kind: 'scene', name: 'Intro' },
    { id: 'hotkey-1', kind: 'hotkey', name: 'Marker' },
    { id: 'output-1', kind: 'output', name: 'Main Out' },
    { id: 'output-2', kind: 'output', name: 'Recording' },
];

let system;
let browser;
let page;

before(async () => {
    system = await DeckSystem.start({
        keys: KEYS,
        collection: path.join(ROOT, 'tests/browser/fixtures/collection.json'),
    });
    browser = await openBrowser();
    page = await browser.newPage({ width: 1100, height: 500 });
    await page.goto(system.web.url);
    await page.locator('.key').first().waitFor();
});

after(async () => {
    await browser?.close();
    const failures = (await system?.stop()) ?? [];
    assert.deepEqual(failures, [], 'the simulator saw faults');
});

const inspector = () => page.frameLocator('#inspector iframe');
const keyButton = (id) => page.getByRole('button', { name: new RegExp(`^\\w+ key ${id}:`) });

// The page swaps in the new inspector's frame only once the simulator has answered, so the
// heading is awaited first: until then the frame on the page is the previous key's.
async function openInspectorOf(id) {
    await page.getByRole('button', { name: `Settings of key ${id}` }).click();
    await page.locator('#inspector-heading', { hasText: new RegExp(`^Key ${id}$`) }).waitFor();
    await inspector().locator('#object:enabled').waitFor({ timeout: 10000 });
}

async function choices() {
    return inspector().locator('#object option').allTextContents();
}

// Waits for the plugin to title the key and store its settings after a pick, in that order.
async function waitForBinding(id, name, title) {
    await waitFor(`setTitle and setSettings for ${id}`, () => {
        const commands = system.commandsFor(id).filter((message) =>
            (message.event === 'setTitle' && message.payload.title === title)
            || (message.event === 'setSettings' && message.payload.lm_object_name === name));
        return commands.length >= 2 && commands.map((message) => message.event);
    }).then(({ value }) => assert.deepEqual(value.slice(-2), ['setTitle', 'setSettings']));
}

test('a scene picked in the inspector titles the key, and pressing it switches Lumetra', async () => {
    await openInspectorOf('scene-2');
    assert.deepEqual(await choices(), ['Intro', 'Main Stage', MARKUP]);
    assert.equal(await inspector().locator('#object').inputValue(), 'Intro');

    await inspector().locator('#object').selectOption('Main Stage');
    await waitForBinding('scene-2', 'Main Stage', 'Main\nStage');
    assert.deepEqual(system.commandsFor('scene-2', 'setSettings').at(-1).payload, { lm_object_name: 'Main Stage' });
    await page.screenshot({ path: artifact('system-inspector-list.png') });

    const clicked = performance.now();
    await keyButton('scene-2').click();
    await waitFor('Lumetra on Main Stage', async () => (await system.lumetra()).current_scene === 'Main Stage');
    await waitFor('scene-2 lit and scene-1 dark', async () =>
        await keyButton('scene-2').getAttribute('data-state') === '1'
        && await keyButton('scene-1').getAttribute('data-state') === '0');
    console.log(`click to lit key on the page: ${(performance.now() - clicked).toFixed(0)} ms`);
    // The deck with a lit scene key and an enabled output, for the README.
    await page.screenshot({ path: artifact('deck.png') });
});

test('hotkey and output keys are offered Lumetra\'s hotkeys and outputs', async () => {
    for (const [id, names] of [['hotkey-1', ['Mute Mic', 'Marker']], ['output-2', ['Main Out', 'Recording']]]) {
        await openInspectorOf(id);
        assert.deepEqual(await choices(), names);
        assert.equal(await page.locator('#inspector-heading').textContent(), `Key ${id}`);
    }
});

test('an output key\'s option set in the inspector is kept with the key\'s settings, its name with it', async () => {
    await openInspectorOf('output-2');
    await inspector().getByLabel('When pressed').selectOption('on');
    const expected = { lm_object_name: 'Recording', lm_output_mode: 'on' };
    // The application keeps what the page stored; the plugin, told too, stores the same whole.
    await waitFor('the plugin\'s setSettings with the option', () =>
        system.commandsFor('output-2', 'setSettings').some((message) => message.payload.lm_output_mode === 'on'));
    assert.deepEqual(system.commandsFor('output-2', 'setSettings').at(-1).payload, expected);
    assert.deepEqual(system.app.key('output-2').settings, expected);
});

test('a name with markup characters is shown literally, bound, and switched to', async () => {
    await openInspectorOf('scene-3');
    const option = inspector().locator('#object option').nth(2);
    assert.equal(await option.textContent(), MARKUP);
    assert.equal(await inspector().locator('#object b').count(), 0);

    await inspector().locator('#object').selectOption(MARKUP);
    await waitForBinding('scene-3', MARKUP, '<b>x</b>\n&\n"q"');
    await waitFor('the title on the page', async () =>
        JSON.stringify(await keyButton('scene-3').locator('.title span').allTextContents())
        === JSON.stringify(['<b>x</b>', '&', '"q"']));
    assert.equal(await page.locator('.title b').count(), 0);
    await page.screenshot({ path: artifact('system-markup.png') });

    await keyButton('scene-3').click();
    await waitFor('Lumetra on the markup scene', async () => (await system.lumetra()).current_scene === MARKUP);
});

test('without Lumetra the inspector says so, a press shows an alert, and the list returns within a refresh', async () => {
    await openInspectorOf('scene-1');
    const notice = inspector().locator('#notice');
    await system.session.stopLumetra();
    await notice.waitFor({ state: 'visible', timeout: 10000 });
    assert.match(await notice.textContent(), /Lumetra is not running/);

    await keyButton('scene-1').click();
    await keyButton('scene-1').locator('.alert').waitFor({ timeout: 10000 });
    await page.screenshot({ path: artifact('system-not-running.png') });

    await system.session.startLumetra();
    const back = await waitFor('the notice to go', async () => !(await notice.isVisible()), 8000);
    console.log(`Lumetra started to list shown: ${back.ms.toFixed(0)} ms (refresh every 2000 ms)`);
    assert.deepEqual(await choices(), ['Intro', 'Main Stage', MARKUP]);
});
