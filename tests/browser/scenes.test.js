// The pages of the scene tools alone, in Chromium, against a stand-in for the Stream Deck
// application: a scene cycle's list editor and a previous-scene key's page.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { openBrowser } from './lib/browser.js';
import {
    KEY_CONTEXT, PREVIOUS_SCENE, SCENE_CYCLE, openInspector as open, storedSettings,
} from './lib/inspectorPage.js';
import { artifact } from './lib/paths.js';

const MARKUP = '<b>x</b> & "q"';

let browser;
before(async () => {
    browser = await openBrowser();
});
after(async () => {
    await browser.close();
});

const openInspector = (settings) => open(browser, { action: SCENE_CYCLE, settings });
const names = (page) => page.locator('#scene-list .name').allTextContents();
const entry = (page, name) => page.locator('#scene-list li').filter({ hasText: name });

// The add control as the page shows it: the dropdown's texts, its value, and what can be used.
function adding(page) {
    return page.evaluate(() => {
        const select = document.querySelector('#scene-add');
        return {
            texts: [...select.options].map((option) => option.textContent),
            value: select.value,
            disabled: select.disabled,
            button: !document.querySelector('#scene-add-button').disabled,
        };
    });
}

async function add(page, name) {
    await page.getByLabel('Add a scene', { exact: true }).selectOption(name);
    await page.getByRole('button', { name: 'Add', exact: true }).click();
}

// The scene and the button the keyboard is on.
function focused(page) {
    return page.evaluate(() => [document.activeElement.closest('li')?.querySelector('.name').textContent,
        document.activeElement.getAttribute('aria-label')]);
}

test('a scene cycle\'s list is built from Lumetra\'s scenes: added, moved, removed, each change stored whole with setSettings and sendToPlugin', async () => {
    const inspector = await openInspector({ lm_scene_list: ['Main'], lm_object_name: 'Main', other: 1 });
    const { app, page } = inspector;
    try {
        // Before Lumetra's list: the key's list as it is, nothing to add yet.
        assert.deepEqual(await names(page), ['Main']);
        assert.deepEqual(await adding(page), { texts: ['Waiting for Lumetra…'], value: '', disabled: true, button: false });

        // Lumetra's scenes in Lumetra's order, less those in the list.
        app.sendToInspector(SCENE_CYCLE, KEY_CONTEXT, { options: ['Intro', 'Main', 'Outro', 'BRB'] });
        await page.locator('#scene-add:enabled').waitFor();
        assert.deepEqual(await adding(page),
            { texts: ['Add a scene', 'Intro', 'Outro', 'BRB'], value: '', disabled: false, button: false });

        const steps = [
            [() => add(page, 'Outro'), ['Main', 'Outro']],
            [() => add(page, 'Intro'), ['Main', 'Outro', 'Intro']],
            [() => entry(page, 'Intro').getByRole('button', { name: 'Move up' }).click(), ['Main', 'Intro', 'Outro']],
            [() => entry(page, 'Main').getByRole('button', { name: 'Move down' }).click(), ['Intro', 'Main', 'Outro']],
            [() => entry(page, 'Main').getByRole('button', { name: 'Remove' }).click(), ['Intro', 'Outro']],
        ];
        for (const [index, [edit, list]] of steps.entries()) {
            await edit();
            // The dial's pick and members the page does not know stay.
            assert.deepEqual(await storedSettings(app, 1 + 2 * index, SCENE_CYCLE),
                { lm_scene_list: list, lm_object_name: 'Main', other: 1 }, list.join());
            assert.deepEqual(await names(page), list);
        }
        assert.equal(app.received.length, 11);
        // A removed scene can be added again; the ends cannot move past the ends.
        assert.deepEqual(await adding(page), { texts: ['Add a scene', 'Main', 'BRB'], value: '', disabled: false, button: false });
        const usable = await page.locator('#scene-list li').evaluateAll((items) => items.map((item) =>
            [...item.querySelectorAll('button:enabled')].map((button) => button.getAttribute('aria-label'))));
        assert.deepEqual(usable, [['Move down', 'Remove'], ['Move up', 'Remove']]);
        await page.screenshot({ path: artifact('inspector-scene-cycle.png') });
    } finally {
        await inspector.close();
    }
});

test('the keyboard stays on the scene it moves, and on the entry that takes a removed one\'s place; a list refresh does not take it away', async () => {
    const inspector = await openInspector({ lm_scene_list: ['A', 'B', 'C'] });
    const { app, page } = inspector;
    try {
        app.sendToInspector(SCENE_CYCLE, KEY_CONTEXT, { options: ['A', 'B', 'C', 'D'] });
        await page.locator('#scene-add:enabled').waitFor();
        await entry(page, 'A').getByRole('button', { name: 'Move down' }).focus();
        await page.keyboard.press('Enter');
        await page.keyboard.press('Enter');
        assert.deepEqual((await storedSettings(app, 3, SCENE_CYCLE)).lm_scene_list, ['B', 'C', 'A']);
        // At the end it cannot go down any more: the keyboard is on its other move.
        assert.deepEqual(await focused(page), ['A', 'Move up']);

        // Lumetra's list again, the same and then one more: the entries are not rebuilt under the keyboard.
        app.sendToInspector(SCENE_CYCLE, KEY_CONTEXT, { options: ['A', 'B', 'C', 'D'] });
        app.sendToInspector(SCENE_CYCLE, KEY_CONTEXT, { options: ['A', 'B', 'C', 'D', 'E'] });
        await page.waitForFunction(() => document.querySelector('#scene-add').options.length === 3);
        assert.deepEqual(await focused(page), ['A', 'Move up']);
        await page.keyboard.press('Enter');
        assert.deepEqual((await storedSettings(app, 5, SCENE_CYCLE)).lm_scene_list, ['B', 'A', 'C']);

        await page.keyboard.press('Tab');
        await page.keyboard.press('Tab');
        assert.deepEqual(await focused(page), ['A', 'Remove']);
        await page.keyboard.press('Enter');
        assert.deepEqual((await storedSettings(app, 7, SCENE_CYCLE)).lm_scene_list, ['B', 'C']);
        assert.deepEqual(await focused(page), ['C', 'Remove']);
    } finally {
        await inspector.close();
    }
});

test('names Lumetra lacks are marked once its list says so, names are text, and a notice stops only the adding', async () => {
    // A hand-edited profile: what is not a name is left out.
    const inspector = await openInspector({ lm_scene_list: ['Gone', MARKUP, 7, 'Intro'] });
    const { app, page } = inspector;
    const notice = page.locator('#notice');
    try {
        assert.deepEqual(await names(page), ['Gone', MARKUP, 'Intro']);
        app.sendToInspector(SCENE_CYCLE, KEY_CONTEXT, { options: ['Intro', MARKUP] });
        await page.locator('#scene-list .missing').waitFor();
        assert.deepEqual(await names(page), ['Gone (not in Lumetra)', MARKUP, 'Intro']);
        assert.deepEqual(await page.locator('#scene-list .missing').allTextContents(), ['Gone (not in Lumetra)']);
        assert.equal(await page.locator('#scene-list b').count(), 0);
        assert.deepEqual(await adding(page), { texts: ['Every scene is in the list'], value: '', disabled: true, button: false });

        app.sendToInspector(SCENE_CYCLE, KEY_CONTEXT, { app_not_running: true });
        await notice.waitFor({ state: 'visible' });
        assert.equal(await notice.textContent(), 'Lumetra is not running. Start Lumetra to add its scenes.');
        await page.screenshot({ path: artifact('inspector-scene-cycle-not-running.png') });
        await entry(page, 'Gone').getByRole('button', { name: 'Remove' }).click();
        assert.deepEqual(await storedSettings(app, 1, SCENE_CYCLE), { lm_scene_list: [MARKUP, 'Intro'] });

        app.sendToInspector(SCENE_CYCLE, KEY_CONTEXT, { options: [] });
        await notice.waitFor({ state: 'hidden' });
        assert.deepEqual(await names(page), [`${MARKUP} (not in Lumetra)`, 'Intro (not in Lumetra)']);
        assert.deepEqual(await adding(page), { texts: ['Lumetra has no scenes'], value: '', disabled: true, button: false });

        // Settings from elsewhere replace the list; no list at all shows what to do.
        for (const list of [[], 'Intro', undefined]) {
            app.send({ event: 'didReceiveSettings', action: SCENE_CYCLE, context: KEY_CONTEXT, payload: { settings: { lm_scene_list: ['Intro'] } } });
            await page.locator('#scene-list-empty').waitFor({ state: 'hidden' });
            app.send({ event: 'didReceiveSettings', action: SCENE_CYCLE, context: KEY_CONTEXT, payload: { settings: { lm_scene_list: list } } });
            await page.getByText('Add the scenes a press steps through, in order.', { exact: true }).waitFor();
            assert.deepEqual(await names(page), [], JSON.stringify(list));
        }
        assert.equal(app.received.length, 3);
    } finally {
        await inspector.close();
    }
});

test('a previous-scene key\'s page says what the key does at once, offers nothing to set, and the plugin\'s messages change nothing', async () => {
    const inspector = await open(browser, { action: PREVIOUS_SCENE });
    const { app, page } = inspector;
    const about = page.locator('#about');
    const controls = () => page.locator('select, input, button, label').evaluateAll((elements) =>
        elements.filter((element) => element.checkVisibility()).length);
    try {
        assert.match(await about.textContent(), /^A press switches Lumetra back to the scene that was on air before/);
        assert.equal(await about.isVisible(), true);
        assert.equal(await controls(), 0);
        await page.screenshot({ path: artifact('inspector-previous-scene.png') });

        for (const payload of [{ options: ['Intro'] }, { app_not_running: true }, { app_running_as_admin: true }]) {
            app.sendToInspector(PREVIOUS_SCENE, KEY_CONTEXT, payload);
        }
        app.send({ event: 'didReceiveSettings', action: PREVIOUS_SCENE, context: KEY_CONTEXT, payload: { settings: { lm_object_name: 'Intro' } } });
        // Nothing is to happen, so there is nothing to wait for: a pause well beyond a message's way.
        await page.waitForTimeout(500);
        assert.equal(await page.locator('#notice').isVisible(), false);
        assert.equal(await controls(), 0);
        assert.equal(await about.isVisible(), true);
        assert.equal(app.received.length, 1);
    } finally {
        await inspector.close();
    }
});
