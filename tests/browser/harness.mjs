// The browser of the browser tests and the runner of their steps.
//
// A test is a list of steps, one per screen: async functions that take the
// shared test object `t` and act on `t.page`. The runner runs them in order,
// takes a screenshot after each (and of the screen a failing step left), and
// stops at the first failure. Steps pass values on through `t.state`.
//
// Only 127.0.0.1 is ever reached: the browser resolves no other name (but
// the test's aliases of 127.0.0.1), and every request of a page to another
// host is aborted and fails the test.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync } from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';

const kFlags = [
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-proxy-server',
];

// Any name but the test server's address, and the names a test gives it
// (`aliases`), resolves to nothing.
function resolverRules(aliases) {
  return `--host-resolver-rules=${aliases.map((name) => `MAP ${name} 127.0.0.1, `).join('')}MAP * ~NOTFOUND, EXCLUDE 127.0.0.1`;
}

// Debian's chromium: the CHROMIUM setting, else the first on PATH.
export function findChromium() {
  if (process.env.CHROMIUM) {
    if (!existsSync(process.env.CHROMIUM)) throw new Error(`CHROMIUM=${process.env.CHROMIUM} does not exist`);
    return process.env.CHROMIUM;
  }
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // not this one
    }
  }
  throw new Error('no chromium on PATH (scripts/bootstrap installs it; or set CHROMIUM)');
}

export class CheckFailed extends Error {}

export function check(condition, message) {
  if (!condition) throw new CheckFailed(message);
}

// Runs `steps` against the site at `base` (e.g. http://127.0.0.1:8123) and
// returns the process exit code. Screenshots go to `shots` as NN-step.png.
// `aliases` are host names that the browser takes for 127.0.0.1.
export async function runSteps(steps, { base, shots, password, aliases = [] }) {
  const origin = new URL(base);
  check(origin.hostname === '127.0.0.1', `the test server must be on 127.0.0.1, not ${origin.hostname}`);
  mkdirSync(shots, { recursive: true });
  const browser = await chromium.launch({
    executablePath: findChromium(),
    headless: true,
    // Chromium's sandbox cannot run as root; Playwright adds --no-sandbox then.
    chromiumSandbox: process.getuid() !== 0,
    args: [...kFlags, resolverRules(aliases)],
  });
  const context = await browser.newContext({ viewport: { width: 1100, height: 800 } });
  const foreign = [];
  await context.route('**/*', (route) => {
    const url = new URL(route.request().url());
    if (url.hostname === '127.0.0.1' || aliases.includes(url.hostname)) return route.continue();
    foreign.push(url.href);
    return route.abort('blockedbyclient');
  });
  const page = await context.newPage();
  const t = {
    page,
    browser,
    base,
    password,
    state: {},
    url: (p) => new URL(p, base).href,
    // A screenshot's file for another tab of the current step: NN-step-NAME.png.
    shot: (name) => path.join(shots, `${t.prefix}-${name}.png`),
    prefix: '',
  };
  let passed = 0;
  let failed = 0;
  try {
    for (const [i, step] of steps.entries()) {
      t.prefix = `${String(i + 1).padStart(2, '0')}-${step.name}`;
      const shot = path.join(shots, `${t.prefix}.png`);
      try {
        await step(t);
        check(foreign.length === 0, `the page asked for other hosts: ${foreign.join(' ')}`);
        await page.screenshot({ path: shot, fullPage: true });
        console.log(`ok ${i + 1} - ${step.name}`);
        passed++;
      } catch (e) {
        failed++;
        console.log(`not ok ${i + 1} - ${step.name}: ${e instanceof CheckFailed ? e.message : e.stack}`);
        console.log(`  at ${page.url()}; screenshot ${shot}`);
        await page.screenshot({ path: shot, fullPage: true }).catch(() => {});
        break;
      }
    }
  } finally {
    await browser.close();
  }
  const skipped = steps.length - passed - failed;
  console.log(`${passed} passed, ${failed} failed${skipped ? `, ${skipped} skipped` : ''}`);
  return failed === 0 && skipped === 0 ? 0 : 1;
}

// The editor's HTML source view, where the body's textarea is typed into as
// before (the rich view, rich_editor.js, shows the body otherwise).
export async function showSource(page) {
  await page.locator('#rich[data-ready]').waitFor({ state: 'attached' });
  if (await page.locator('#Content').isHidden()) await page.locator('#rich-source').click();
  await page.locator('#Content').waitFor();
}

// Logs in as admin from the login page and lands on the console's home.
export async function logInAsAdmin(t) {
  const { page } = t;
  await page.goto(t.url('/admin/index.htm'));
  await page.getByLabel('User name').fill('admin');
  await page.getByLabel('Password').fill(t.password);
  await Promise.all([
    page.waitForURL((url) => url.pathname === '/admin/base/menu.asp'),
    page.getByRole('button', { name: 'Log in' }).click(),
  ]);
}

// Saves the editor's form and waits for the page the save leads to: the
// console's result page after a stored change (303), else the answer itself.
// Returns the administration page's status.
export async function saveEditor(page) {
  const [answer] = await Promise.all([
    page.waitForResponse((r) => r.url().endsWith('/admin/news/NewsSave.asp') && r.request().method() === 'POST'),
    page.locator('#save').click(),
  ]);
  await page.waitForURL(answer.status() === 303 ? /\/admin\/news\/Done\.asp/ : /\/admin\/news\/NewsSave\.asp/);
  return answer.status();
}

// Fills the article body with HTML, in the source view.
export async function fillBody(page, html) {
  await showSource(page);
  await page.locator('#Content').fill(html);
}
