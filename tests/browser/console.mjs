// The administration console as an editor uses it, on a demo instance.
//   node console.mjs BASE_URL SCREENSHOT_FOLDER   (the admin password in ORVO_PASSWORD)
// One function per screen; add a screen by writing its function and putting
// it into `steps` where the editor would reach it.
import { check, runSteps } from './harness.mjs';

// The login form, with a label on each field.
async function loginForm(t) {
  const { page } = t;
  await page.goto(t.url('/admin/index.htm'));
  check((await page.title()) !== '', 'the login page has no title');
  for (const label of ['User name', 'Password'])
    check((await page.getByLabel(label).count()) === 1, `no field labelled ${label}`);
}

// Logging in as admin leads to a page of the administration.
async function logIn(t) {
  const { page } = t;
  await page.getByLabel('User name').fill('admin');
  await page.getByLabel('Password').fill(t.password);
  await Promise.all([
    page.waitForURL((url) => url.pathname !== '/admin/index.htm'),
    page.getByRole('button', { name: 'Log in' }).click(),
  ]);
  const landed = new URL(page.url());
  check(landed.pathname.startsWith('/admin/'), `after the login the browser is at ${landed.pathname}`);
  check((await page.locator('input[type=password]').count()) === 0, 'the login form is shown again');
}

// Records, at every change of the progress box, the bar width, the article
// line and whether the box is hidden yet. Runs in the page before its own
// scripts, so the changes that the streamed script blocks make are all seen.
function watchProgressBox() {
  window.__progress = [];
  let last = '';
  new MutationObserver(() => {
    const bar = document.getElementById('img2');
    const line = document.getElementById('txt2');
    const box = document.getElementById('showpro');
    if (!bar || !line || !box) return;
    const seen = {
      width: Number(bar.getAttribute('width')),
      line: line.textContent,
      hidden: box.style.display === 'none',
    };
    const key = JSON.stringify(seen);
    if (key !== last) window.__progress.push(seen);
    last = key;
  }).observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
}

// The regeneration of every demo category and every kind of page; the
// progress box moves while the page is still arriving, then hides and the
// result box says the run has finished.
async function regenerationProgress(t) {
  const { page } = t;
  await page.addInitScript(watchProgressBox);
  const query = 'result=Ref&CategoryID=1&CategoryID=2&CategoryID=3&reType=12345';
  const response = await page.goto(t.url(`/admin/news/NewsSave.asp?${query}`));
  check(response.ok(), `the regeneration page answered ${response.status()}`);
  // Sent piece by piece, as the run goes, not as one page at its end.
  check(response.headers()['transfer-encoding'] === 'chunked', 'the regeneration page was not streamed');
  await page.waitForFunction(() => document.getElementById('showpro')?.style.display === 'none');
  const seen = await page.evaluate(() => window.__progress);
  const running = seen.filter((s) => !s.hidden && s.width < 400);
  const widths = [...new Set(running.map((s) => s.width))];
  const percentages = [...new Set(running.map((s) => s.line.match(/(\d+\.\d+)\s*$/)?.[1]).filter(Boolean))];
  check(widths.length >= 2, `the bar took ${widths.length} widths before the end: ${JSON.stringify(seen)}`);
  check(widths.every((w, i) => i === 0 || w > widths[i - 1]), `the bar went back: ${widths}`);
  check(percentages.length >= 2, `the percentage changed ${percentages.length} times before the end`);
  const end = seen.findIndex((s) => s.width === 400);
  check(end > seen.indexOf(running.at(-1)), 'the bar was full before the last article');
  check(seen.at(-1).hidden, 'the progress box is still shown at the end');
  await page.getByText('The regeneration has finished.').waitFor();
}

const steps = [loginForm, logIn, regenerationProgress];

const [base, shots] = process.argv.slice(2);
process.exitCode = await runSteps(steps, { base, shots, password: process.env.ORVO_PASSWORD });
