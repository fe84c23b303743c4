// What pages of other origins can make the console do, tried from a real
// browser: an <img> on another port of the host, a script of a public page
// when the console has an origin of its own; and an article form sent again
// after Back.
//   node security.mjs BASE_URL SCREENSHOT_FOLDER   (the admin password in
//   ORVO_PASSWORD; the instance with --admin-origin in ORVO_CONSOLE_URL,
//   ORVO_CONSOLE_ADMIN and ORVO_CONSOLE_SITE, see run.sh)
import { writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import path from 'node:path';
import { check, fillBody, runSteps } from './harness.mjs';

const kNews = 1;
const kRun = Date.now().toString(36);
const kAdmin = process.env.ORVO_CONSOLE_ADMIN;

function articleList(t, query = {}) {
  const params = new URLSearchParams({ CategoryName: 'News', CategoryID: kNews, ...query });
  return t.url(`/admin/news/NewsManage.asp?${params}`);
}

async function logInAt(page, loginUrl, password) {
  await page.goto(loginUrl);
  await page.getByLabel('User name').fill('admin');
  await page.getByLabel('Password').fill(password);
  await Promise.all([
    page.waitForURL((url) => url.pathname === '/admin/base/menu.asp'),
    page.getByRole('button', { name: 'Log in' }).click(),
  ]);
}

async function logIn(t) {
  await logInAt(t.page, t.url('/admin/index.htm'), t.password);
}

// A page served from another port of 127.0.0.1: the same site as the
// console, so its requests carry the SameSite=Strict cookie.
async function servedOnAnotherPort(html, run) {
  const server = createServer((req, res) => {
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    res.end(html);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  try {
    return await run(`http://127.0.0.1:${server.address().port}/`);
  } finally {
    server.close();
  }
}

// Images on another port that would delete an article and add one, sent
// without a Referer: the console refuses both, and nothing changes.
async function imageOnAnotherPort(t) {
  const { page } = t;
  await page.goto(articleList(t));
  const first = page.locator('#article-list tbody tr').first();
  const id = await first.getAttribute('data-news-id');
  check(id, 'the demo has no article in News');
  const engine = t.url('/admin/news/NewsSave.asp');
  const planted = `Planted ${kRun}`;
  const html = `<!doctype html><meta name="referrer" content="no-referrer"><title>Cats</title>
<img src="${engine}?result=exe&exe=del&DelID=${id}&CategoryID=${kNews}&CategoryName=News">
<img src="${engine}?result=ADD&CategoryID=${kNews}&CategoryName=News&Title=${encodeURIComponent(planted)}&Content=x">`;
  const statuses = [];
  const seen = (res) => {
    if (res.url().includes('/admin/news/NewsSave.asp')) statuses.push(res.status());
  };
  page.on('response', seen);
  await servedOnAnotherPort(html, async (url) => {
    await page.goto(url, { waitUntil: 'load' });
  });
  page.off('response', seen);
  check(statuses.length === 2 && statuses.every((s) => s === 403), `the images were answered ${statuses}`);
  await page.goto(articleList(t));
  check((await page.locator(`#article-list tbody tr[data-news-id="${id}"]`).count()) === 1, `article ${id} is gone`);
  await page.goto(articleList(t, { q: planted }));
  check(await page.locator('#no-rows').isVisible(), 'the planted article was stored');
}

// Publish, Back, Publish again: the form's token is the one of the first
// sending, so the second shows the stored article instead of storing it again.
async function backAndSendAgain(t) {
  const { page } = t;
  const title = `Back and again ${kRun}`;
  await page.goto(t.url(`/admin/news/NewsAdd.asp?CategoryName=News&CategoryID=${kNews}`));
  await page.getByLabel('Title', { exact: true }).fill(title);
  await fillBody(page, '<p>Sent twice by a person.</p>');
  await Promise.all([page.waitForURL(/Done\.asp/), page.locator('#save').click()]);
  check((await page.locator('body').innerText()).includes('The article has been added.'), 'the first sending failed');
  await page.goBack();
  check(/NewsAdd\.asp/.test(page.url()), `Back led to ${page.url()}`);
  // What the browser restored; typed again where it did not.
  if ((await page.getByLabel('Title', { exact: true }).inputValue()) !== title)
    await page.getByLabel('Title', { exact: true }).fill(title);
  if ((await page.locator('#Content').inputValue()) === '')
    await fillBody(page, '<p>Sent twice by a person.</p>');
  // Back shows the form as sent (its token the first's), or, the form's
  // draft being the article now, that article's editor: either way the
  // second sending stores no second article. Its answer's page is awaited.
  const again = page.waitForResponse((r) => r.url().endsWith('/admin/news/NewsSave.asp') && r.request().method() === 'POST');
  await page.locator('#save').click();
  const location = (await again).headers().location;
  await page.waitForURL(location ? new URL(location, page.url()).href : /NewsSave\.asp/);
  await page.goto(articleList(t, { q: title }));
  const rows = await page.locator('#article-list tbody tr').count();
  check(rows === 1, `the article was stored ${rows} times`);
}

function userRows(page, name) {
  return page.locator('#user-list tr', { hasText: name }).count();
}

// The form the users page sends to add a user, as a script would send it.
function addUserScript(url, name, mode) {
  return `fetch(${JSON.stringify(url)}, {method: 'POST', credentials: 'include', mode: '${mode}',
    body: new URLSearchParams({action: 'save', UserID: '', UserName: '${name}',
      NewPassword: 'a long password 1', Purview: 'Admin', Key: 'news|add'})})
    .then((r) => r.status, (e) => 'failed')`;
}

// The console at an origin of its own: a script of a public page, served
// from the public origin, reaches it neither at its own origin nor at the
// console's; the console's own page adds a user with the same request.
async function scriptOnAPublicPage(t) {
  const { page } = t;
  await logInAt(page, `${process.env.ORVO_CONSOLE_URL}/admin/index.htm`, t.password);
  check(new URL(page.url()).origin === kAdmin, `the login led to ${page.url()}`);
  const probe = await page.evaluate(addUserScript('/admin/base/UserManage.asp', `probe${kRun}`, 'same-origin'));
  check(probe === 200, `the console's own request was answered ${probe}`);
  const name = `intruder${kRun}`;
  writeFileSync(
    path.join(process.env.ORVO_CONSOLE_SITE, 'hostile.htm'),
    `<!doctype html><title>News</title><p id="out">running</p><script>
Promise.all([${addUserScript('/admin/base/UserManage.asp', name, 'same-origin')},
             ${addUserScript(`${kAdmin}/admin/base/UserManage.asp`, name, 'no-cors')}])
  .then((r) => { document.getElementById('out').textContent = 'done ' + r.join(' '); });
</script>`,
  );
  await page.goto(`${process.env.ORVO_CONSOLE_URL}/hostile.htm`);
  await page.getByText(/^done /).waitFor();
  const out = await page.locator('#out').textContent();
  check(out.startsWith('done 403 '), `the public page's own request was answered: ${out}`);
  await page.goto(`${kAdmin}/admin/base/UserManage.asp`);
  check((await userRows(page, `probe${kRun}`)) === 1, 'the console did not add the probe user');
  check((await userRows(page, name)) === 0, 'the public page added a user');
}

const steps = [logIn, imageOnAnotherPort, backAndSendAgain, scriptOnAPublicPage];

const [base, shots] = process.argv.slice(2);
process.exitCode = await runSteps(steps, {
  base,
  shots,
  password: process.env.ORVO_PASSWORD,
  aliases: ['console.test'],
});
