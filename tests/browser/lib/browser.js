// Debian's Chromium, headless, in a fresh profile that is removed on close; never a downloaded browser.

import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

const FLAGS = [
    '--headless',
    '--no-sandbox',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    // The application's web view lets a plugin's page read its own folder (the inspector reads
    // its language files beside the manifest); a file: page in Chromium needs this for that.
    '--allow-file-access-from-files',
];

export async function openBrowser() {
    const profile = await mkdtemp(path.join(tmpdir(), 'lumetra-chromium-'));
    const context = await chromium.launchPersistentContext(profile, {
        executablePath: '/usr/bin/chromium',
        headless: true,
        args: FLAGS,
        viewport: { width: 420, height: 160 },
    });
    return {
        context,
        async newPage(viewport) {
            const page = await context.newPage();
            if (viewport) await page.setViewportSize(viewport);
            return page;
        },
        async close() {
            await context.close();
            await rm(profile, { recursive: true, force: true });
        },
    };
}
