// Every page of the inspector in every language at its narrowest: each label and button on one
// line and inside the page, and the dropdowns left room to be read.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { openBrowser } from './lib/browser.js';
import { KEY_CONTEXT, OUTPUT, PREVIOUS_SCENE, SCENE, SCENE_CYCLE, openInspector } from './lib/inspectorPage.js';
import { artifact } from './lib/paths.js';

const LANGUAGES = ['de', 'en', 'es', 'fr', 'ja', 'ko', 'zh_CN', 'zh_TW'];

// The simulator's inspector frame is never narrower; the test machine's DejaVu Sans is wider
// than the application's Segoe UI, so what fits here fits there.
const WIDTH = 320;

// Each page with the most it shows: its lists in, a notice, an output key's line saying why
// its box is disabled, a scene cycle's entry with its buttons.
const PAGES = [
    [SCENE, {}, { options: ['Intro'] }, '#object:enabled'],
    ['com.korvane.lumetra.hotkey', {}, { app_not_running: true }, '#notice'],
    [OUTPUT, { lm_output_mode: 'none' }, { options: ['Main Out'] }, '#object:enabled'],
    [SCENE_CYCLE, { lm_scene_list: ['Intro'] }, { options: ['Intro', 'Main'] }, '#scene-add:enabled'],
    [PREVIOUS_SCENE, {}, null, '#about'],
    ['com.korvane.lumetra.other', {}, { options: ['Item'] }, '#object:enabled'],
];

let browser;
before(async () => {
    browser = await openBrowser();
});
after(async () => {
    await browser.close();
});

// What does not fit, in words; none is what the test wants.
function misfits(page) {
    return page.evaluate(() => {
        const found = [];
        const panel = document.querySelector('.panel');
        const limit = panel.getBoundingClientRect().right - parseFloat(getComputedStyle(panel).paddingRight);
        if (document.documentElement.scrollWidth > document.documentElement.clientWidth) found.push('the page scrolls sideways');
        for (const element of document.querySelectorAll('label, .label, button')) {
            if (!element.checkVisibility() || element.textContent === '') continue;
            const text = document.createRange();
            text.selectNodeContents(element);
            // Pieces of text in different fonts sit a little apart on one line, so a new line is
            // one that begins below the line before it.
            let lines = 0;
            let bottom = -Infinity;
            for (const rect of [...text.getClientRects()].sort((a, b) => a.top - b.top)) {
                if (rect.top >= bottom - 1) {
                    lines += 1;
                    bottom = rect.bottom;
                } else {
                    bottom = Math.max(bottom, rect.bottom);
                }
            }
            const box = element.getBoundingClientRect();
            const name = `"${element.textContent}"`;
            if (lines > 1) found.push(`${name} takes ${lines} lines`);
            if (element.scrollWidth > element.clientWidth || text.getBoundingClientRect().right > box.right + 0.5) found.push(`${name} overflows its box`);
            if (box.right > limit + 0.5) found.push(`${name} ends at ${box.right}, past ${limit}`);
        }
        for (const select of document.querySelectorAll('select')) {
            const width = select.getBoundingClientRect().width;
            if (select.checkVisibility() && width < 0.4 * document.documentElement.clientWidth) found.push(`#${select.id} is ${width} wide`);
        }
        return found;
    });
}

test(`every label and button of every page fits on one line at ${WIDTH} pixels, in every language`, async () => {
    for (const language of LANGUAGES) {
        for (const [action, settings, message, shown] of PAGES) {
            const inspector = await openInspector(browser, { action, settings, language });
            const { app, page } = inspector;
            try {
                await page.setViewportSize({ width: WIDTH, height: 320 });
                if (message) app.sendToInspector(action, KEY_CONTEXT, message);
                await page.locator(shown).waitFor();
                const found = await misfits(page);
                if (found.length > 0) await page.screenshot({ path: artifact(`misfit-${language}-${action.split('.').pop()}.png`) });
                assert.deepEqual(found, [], `${language}, ${action}`);
            } finally {
                await inspector.close();
            }
        }
    }
});
